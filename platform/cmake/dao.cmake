# Site databases: SQLite storage, and libmdb to read the older engine's files once.
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb)
target_link_libraries(platform PRIVATE SQLite::SQLite3 PkgConfig::LIBMDB)
