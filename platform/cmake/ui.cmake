# The forms-and-controls model (platform_ui) and its headless backend for
# tests (platform_ui_headless). A program links platform_ui and one backend:
# the wx backend for real windows, the headless host in its tests.
file(GLOB PLATFORM_UI_MODEL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/model/*.cpp)
add_library(platform_ui STATIC ${PLATFORM_UI_MODEL_SOURCES})
target_include_directories(platform_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ui/model)
target_link_libraries(platform_ui PUBLIC platform_machine)

file(GLOB PLATFORM_UI_HEADLESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/headless/*.cpp)
add_library(platform_ui_headless STATIC ${PLATFORM_UI_HEADLESS_SOURCES})
target_link_libraries(platform_ui_headless PUBLIC platform_ui)

list(APPEND PLATFORM_TEST_LIBS platform_ui_headless)
