# Real windows: the wx backend of the ui model (wxWidgets 3.2 on GTK 3, web
# pages through WebKitGTK). Only this target and its tests link wx; the
# programs reach it through the ui API alone.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS webview core base)
find_package(PkgConfig REQUIRED)
# The web view's engine is reached directly for its load progress, its
# new-window requests and printing without a prompt.
pkg_check_modules(UI_WX_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.0)

file(GLOB UI_WX_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/wx/*.cpp)
add_library(platform_ui_wx STATIC ${UI_WX_SOURCES})
target_include_directories(platform_ui_wx PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/ui/wx)
# wx's own headers and flags come from wx-config; they are marked as system
# headers so that -Wextra reports our code, not theirs.
target_include_directories(platform_ui_wx SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(platform_ui_wx PUBLIC ${wxWidgets_DEFINITIONS})
separate_arguments(UI_WX_CXX_FLAGS UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
target_compile_options(platform_ui_wx PUBLIC ${UI_WX_CXX_FLAGS})
target_link_libraries(platform_ui_wx PUBLIC platform_machine platform_ui ${wxWidgets_LIBRARIES} PkgConfig::UI_WX_GTK)

file(GLOB UI_WX_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/wx/tests/*.cpp)
if(UI_WX_TEST_SOURCES)
  # The tests type and click through the X server's test extension.
  find_package(X11 REQUIRED)
  project_test(NAME ui_wx_tests SOURCES ${UI_WX_TEST_SOURCES} LIBS platform_machine platform_ui_wx X11::Xtst X11::X11)
endif()

# Speed goals, run by hand on a display: build/platform/ui_list_fill_benchmark
find_package(benchmark REQUIRED)
add_executable(ui_list_fill_benchmark ${CMAKE_CURRENT_SOURCE_DIR}/ui/wx/benchmarks/list_fill_benchmark.cpp)
target_link_libraries(ui_list_fill_benchmark PRIVATE platform_ui_wx benchmark::benchmark)
