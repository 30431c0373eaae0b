# The raster, its drawing and text, and its PNG output.
find_package(PNG REQUIRED)
platform_host_library(NAME platform_gfx AREAS gfx)
target_link_libraries(platform_gfx PRIVATE PNG::PNG)
