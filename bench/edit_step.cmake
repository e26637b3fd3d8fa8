# One step of a running vertex move through the editor window, against the same marks drawn
# directly in cairo.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(${bench} PRIVATE VK_GRAPH PkgConfig::BENCH_CAIRO)
