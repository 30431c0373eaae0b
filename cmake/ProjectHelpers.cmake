# project_test(NAME name SOURCES ... [LIBS ...])
# One GoogleTest program per folder; CTest lists its cases individually. Tests
# find the screenshot folder in the environment (PROJECT_SCREENSHOT_DIR) and the
# source tree through the compile definition PROJECT_SOURCE_ROOT. Each links the
# shared test support (test_support/): the rule for a missing prerequisite and
# the screenshot folder.
function(project_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE PROJECT_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  # A single variable only: a list would be split on its way into the
  # discovered tests' properties.
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "PROJECT_SCREENSHOT_DIR=${PROJECT_SCREENSHOT_DIR}")
endfunction()
