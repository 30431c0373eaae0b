# The shell's format dialog is a window of the forms model: it goes into platform_ui.
target_sources(platform_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ui/format/format_dialog.cpp)
