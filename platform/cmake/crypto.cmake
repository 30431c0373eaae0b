# Password hashes (Argon2id) and constant-time comparison.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(platform PRIVATE PkgConfig::SODIUM)
