# project_module(NAME target FILE "RWDNT.dll" SOURCES ... [LIBS ...] [DESTINATION dir])
# Builds a loadable module under the exact Windows file name that the programs
# load it by (LoadLibrary of platform/module.h), linked with LIBS (the platform
# libraries it uses among them); DESTINATION (default: the current binary
# folder) is usually a program folder under ${PROJECT_DIST_DIR}.
function(project_module)
  cmake_parse_arguments(M "" "NAME;FILE;DESTINATION" "SOURCES;LIBS" ${ARGN})
  if(NOT M_NAME OR NOT M_FILE OR NOT M_SOURCES)
    message(FATAL_ERROR "project_module needs NAME, FILE and SOURCES")
  endif()
  if(NOT M_DESTINATION)
    set(M_DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  string(REGEX MATCH "^(.*)(\\.[^.]*)$" has_extension "${M_FILE}")
  if(has_extension)
    set(stem ${CMAKE_MATCH_1})
    set(extension ${CMAKE_MATCH_2})
  else()
    set(stem ${M_FILE})
    set(extension "")
  endif()
  add_library(${M_NAME} MODULE ${M_SOURCES})
  target_link_libraries(${M_NAME} PRIVATE ${M_LIBS})
  # Only the marked exports are visible, as with a module definition file.
  set_target_properties(${M_NAME} PROPERTIES
    PREFIX "" OUTPUT_NAME "${stem}" SUFFIX "${extension}"
    LIBRARY_OUTPUT_DIRECTORY "${M_DESTINATION}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# project_module_host(target): a program that loads modules exports its
# symbols, so that a module's calls into the platform libraries reach the
# program's own state (last error, machine, registry handles).
function(project_module_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# The platform's own test program loads test modules.
set(CMAKE_ENABLE_EXPORTS ON)
project_module(NAME platform_test_module FILE "PlatformTestModule.dll"
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/module_fixture.cpp LIBS platform_core
               DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/test_modules)
add_library(test_module_for_tests INTERFACE)
add_dependencies(test_module_for_tests platform_test_module)
target_compile_definitions(test_module_for_tests INTERFACE
  TEST_MODULE_PATH="$<TARGET_FILE:platform_test_module>")
list(APPEND PLATFORM_TEST_LIBS test_module_for_tests)
