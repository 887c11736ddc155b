# Configures, builds and tests a side tree of the full test run, as the file
# SIDE_TREE (written by qw_side_tree) describes it:
#
#   cmake -DSIDE_TREE=<file> [-DBUILD_ONLY=ON] [-DJOBS=<n>] -P cmake/SideTree.cmake
#
# The build and the tests use the jobs the file gives (or JOBS) and no more, so
# that the tests that run beside them have the rest of the machine.
if(NOT SIDE_TREE OR NOT EXISTS "${SIDE_TREE}")
  message(FATAL_ERROR "SideTree.cmake: give -DSIDE_TREE=<file>")
endif()
include("${SIDE_TREE}")
if(JOBS)
  set(QW_SIDE_JOBS ${JOBS})
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${QW_SIDE_SOURCE}" -B "${QW_SIDE_BINARY}" -G "${QW_SIDE_GENERATOR}"
                        ${QW_SIDE_OPTIONS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring ${QW_SIDE_BINARY} failed")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${QW_SIDE_BINARY}" --parallel ${QW_SIDE_JOBS}
                        --target ${QW_SIDE_TARGETS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building ${QW_SIDE_BINARY} failed")
endif()
if(BUILD_ONLY)
  return()
endif()

execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${QW_SIDE_BINARY}" --output-on-failure
                        --parallel ${QW_SIDE_JOBS} ${QW_SIDE_TEST_ARGS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tests in ${QW_SIDE_BINARY} failed")
endif()
