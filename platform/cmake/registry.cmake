# A second process for the registry tests: it reads and writes the registry of
# the machine that PLATFORM_MACHINE names, so the tests can check what one
# process sees of another's changes.
add_executable(registry_peer ${CMAKE_CURRENT_SOURCE_DIR}/tests/registry_peer.cpp)
target_link_libraries(registry_peer PRIVATE platform_registry)

add_library(registry_peer_for_tests INTERFACE)
add_dependencies(registry_peer_for_tests registry_peer)
target_compile_definitions(registry_peer_for_tests INTERFACE REGISTRY_PEER_PATH="$<TARGET_FILE:registry_peer>")
list(APPEND PLATFORM_TEST_LIBS registry_peer_for_tests)
