# Peers of the name-tree benchmark: SQLite and LMDB, linked into this benchmark only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_PEERS REQUIRED IMPORTED_TARGET sqlite3 lmdb)
target_link_libraries(${bench} PRIVATE PkgConfig::BENCH_PEERS)
