# Password hashes (Argon2id) and constant-time comparison.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
platform_host_library(NAME platform_crypto AREAS crypto)
target_link_libraries(platform_crypto PRIVATE PkgConfig::SODIUM)
