# The raster's PNG output.
find_package(PNG REQUIRED)
target_link_libraries(platform PUBLIC PNG::PNG)
