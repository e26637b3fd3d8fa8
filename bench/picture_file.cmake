# Opening, saving and first painting a picture file: the editor library, and cairo for the
# paint's peer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(${bench} PRIVATE VK_GRAPH PkgConfig::BENCH_CAIRO)
