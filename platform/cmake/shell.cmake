# The desktop shell: the taskbar is the display's dock windows.
find_package(X11 REQUIRED)
platform_host_library(NAME platform_shell AREAS shell)
target_link_libraries(platform_shell PUBLIC platform_registry platform_machine PRIVATE X11::X11)

# The guard that gives the desktop back when a program that changed it ends
# without doing so; programs that use it carry it beside their executable.
add_executable(desktop-guard ${CMAKE_CURRENT_SOURCE_DIR}/host/shell/desktop_guard/desktop_guard.cpp)
target_include_directories(desktop-guard PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/host)
target_link_libraries(desktop-guard PRIVATE platform_shell)

# A dock window standing in for a desktop panel, for the lock-down tests.
add_executable(test-dock ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_dock.cpp)
target_link_libraries(test-dock PRIVATE X11::X11)

add_library(shell_tools_for_tests INTERFACE)
add_dependencies(shell_tools_for_tests desktop-guard test-dock)
target_compile_definitions(shell_tools_for_tests INTERFACE TEST_DOCK_PATH="$<TARGET_FILE:test-dock>"
                                                           DESKTOP_GUARD_PATH="$<TARGET_FILE:desktop-guard>")
target_include_directories(shell_tools_for_tests INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/host)
list(APPEND PLATFORM_TEST_LIBS shell_tools_for_tests)
