# Controls created through com, shown in ActiveX sites of the forms runtime.
add_library(platform_activex STATIC ${CMAKE_CURRENT_SOURCE_DIR}/ui/activex/activex_host.cpp)
target_link_libraries(platform_activex PUBLIC platform_com platform_ui)
