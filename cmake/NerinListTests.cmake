# Run after a test program is linked (cmake -P): asks the program for its test cases and writes the
# entries ctest is to run for it into TEST_LIST_FILE, one line each: name, gtest filter, number of cases.
#
#   TEST_PROGRAM    the Google Test program
#   TEST_LIST_FILE  the file to write (read by cmake/NerinTestEntries.cmake when ctest starts)
#   TEST_SPLIT      SUITE: one entry per test suite, named after it, whose cases run in one process (a
#                   suite's set-up, a script runtime or a GL device, is paid once per suite);
#                   CASE: one entry and one process per test case, named Suite.Case
#   TEST_TIMEOUT    seconds the program may take to list its tests

cmake_minimum_required(VERSION 3.25)

foreach(v TEST_PROGRAM TEST_LIST_FILE TEST_SPLIT TEST_TIMEOUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "NerinListTests.cmake: ${v} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  TIMEOUT ${TEST_TIMEOUT}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${TEST_LIST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_PROGRAM} failed (${result}):\n${output}\n${errors}")
endif()

# --gtest_list_tests prints "Suite." lines followed by indented "  Case" lines; parameterised suites and
# cases carry a "  # GetParam() = ..." comment, which goes. Test names hold no semicolons or tabs.
string(REPLACE ";" "" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  elseif(line MATCHES "^  +([^ ]+)$" AND NOT suite STREQUAL "")
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(text "")
foreach(suite IN LISTS suites)
  list(LENGTH cases_${suite} count)
  if(count EQUAL 0)
    continue()
  endif()
  if(TEST_SPLIT STREQUAL "CASE")
    foreach(case IN LISTS cases_${suite})
      # A case that needs a process of its own is the slow kind (it starts programs or a window
      # device): it weighs like a suite of ten cases, so that ctest does not leave it for last.
      string(APPEND text "${suite}.${case}\t${suite}.${case}\t10\n")
    endforeach()
  else()
    string(APPEND text "${suite}\t${suite}.*\t${count}\n")
  endif()
endforeach()
file(WRITE "${TEST_LIST_FILE}" "${text}")
