# The desktop shell: the taskbar is the display's dock windows.
find_package(X11 REQUIRED)
target_link_libraries(platform PRIVATE X11::X11)
