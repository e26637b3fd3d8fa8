# The contours come from the editor library; GEOS, the peer, is linked into this benchmark only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GEOMETRY_PEER REQUIRED IMPORTED_TARGET geos)
target_link_libraries(${bench} PRIVATE VK_GRAPH PkgConfig::GEOMETRY_PEER)
