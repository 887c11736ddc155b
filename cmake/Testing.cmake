include(GoogleTest)

# What every test runs with: no display needed, leaks reported, known ones suppressed,
# and remembered settings and preference files kept in the build folder, never in
# the user's own.
set(QW_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-config;HOME=${PROJECT_BINARY_DIR}/test-home;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")

# Tests whose outcome depends on the debug switch say DEBUG_LINES: the
# debug-switch tree of the full test run builds and runs those (label
# debug_lines), besides the programs.
function(qw_debug_line_test target)
  set_property(GLOBAL APPEND PROPERTY QW_DEBUG_LINE_TESTS ${target})
endfunction()

# A GoogleTest executable, each case registered with CTest.
function(qw_gtest name)
  cmake_parse_arguments(ARG "DEBUG_LINES" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  qw_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels "")
  if(ARG_DEBUG_LINES)
    qw_debug_line_test(${name})
    set(labels LABELS debug_lines)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${labels}
    ENVIRONMENT "${QW_TEST_ENVIRONMENT}")
endfunction()

# A QtTest executable (one per test file), run in the offscreen platform.
function(qw_qtest name)
  cmake_parse_arguments(ARG "DEBUG_LINES" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  qw_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${QW_TEST_ENVIRONMENT};QW_TEST_OUTPUT_DIR=${PROJECT_BINARY_DIR}/screenshots")
  if(ARG_DEBUG_LINES)
    qw_debug_line_test(${name})
    set_tests_properties(${name} PROPERTIES LABELS debug_lines)
  endif()
endfunction()
