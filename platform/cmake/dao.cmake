# Site databases: SQLite storage, and libmdb to read the older engine's files once.
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb)
platform_host_library(NAME platform_dao AREAS dao)
target_link_libraries(platform_dao PUBLIC platform_machine PRIVATE SQLite::SQLite3 PkgConfig::LIBMDB)
