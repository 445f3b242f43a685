# wivsar_add_gtest(NAME <name> LABEL <unit|gui|db|e2e> SOURCES ... LIBS ...)
# wivsar_add_qtest(NAME <name> LABEL <unit|gui|db|e2e> SOURCES ... LIBS ...)
# One executable per test area; GoogleTest cases are registered one by one,
# Qt Test executables as one CTest entry.
# Target wivsar_test_http: cpp-httplib and the loopback server of tests/common.
include(GoogleTest)

# GoogleTest programs share one main (tests/common/gtest_main.cpp): the tests of a suite
# whose SetUpTestSuite failed fail there, instead of showing as skipped, which CTest
# would count as a green skip.
add_library(wivsar_gtest_main STATIC ${CMAKE_SOURCE_DIR}/tests/common/gtest_main.cpp)
target_link_libraries(wivsar_gtest_main PUBLIC GTest::gtest)

find_package(PkgConfig REQUIRED)
pkg_check_modules(WIVSAR_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(wivsar_test_http INTERFACE)
target_include_directories(wivsar_test_http INTERFACE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(wivsar_test_http INTERFACE PkgConfig::WIVSAR_HTTPLIB Qt6::Core)

# Tests talk to servers on the loopback interface only; a proxy of the machine must not
# stand in between.
set(WIVSAR_TEST_ENV "QT_QPA_PLATFORM=offscreen;no_proxy=127.0.0.1,localhost;NO_PROXY=127.0.0.1,localhost")

function(wivsar_add_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} wivsar_gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 60)
  # The discovery script cannot pass a list on, so the environment comes from a file
  # CTest reads after it has defined the discovered tests.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_environment.cmake)
  file(WRITE ${env_file}
    "if(${T_NAME}_TESTS)\n"
    "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT \"${WIVSAR_TEST_ENV}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

function(wivsar_add_qtest)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL}
    ENVIRONMENT "${WIVSAR_TEST_ENV}" TIMEOUT 300)
endfunction()
