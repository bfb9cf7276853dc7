# One ctest test per GoogleTest suite: a test program (a sanitized one above all) takes a good part of a
# second to start and to set up Qt, so starting it once per suite instead of once per test halves what
# the whole run costs. The tests that match SWEEP stay one ctest test each (they are the long ones, and
# run side by side), carrying the label damage-sweep. Disabled tests are listed as disabled, one each. A
# suite that hangs fails after TIMEOUT seconds (VORTISAN_TEST_TIMEOUT unless given): a bound for a hang,
# far above what any suite takes on a machine kept busy, never a bound on speed.
#
#   vortisan_suite_tests(<target> [SWEEP <gtest patterns>] [LABELS <labels>] [TIMEOUT <seconds>])
#
# The tests are listed when ctest runs, from the program as it was built (as gtest_discover_tests does
# in its PRE_TEST mode), with the target's CROSSCOMPILING_EMULATOR in front when it has one.
set(VORTISAN_SUITE_LISTER ${CMAKE_CURRENT_LIST_DIR}/SuiteTestsList.cmake)

function(vortisan_suite_tests target)
  cmake_parse_arguments(arg "" "SWEEP;TIMEOUT" "LABELS" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT ${VORTISAN_TEST_TIMEOUT})
  endif()
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"cmake_policy(PUSH)
cmake_policy(VERSION 3.16)
set(suite_program [==[$<TARGET_FILE:${target}>]==])
set(suite_emulator [==[${emulator}]==])
set(suite_sweep [==[${arg_SWEEP}]==])
set(suite_labels [==[${arg_LABELS}]==])
set(suite_timeout [==[${arg_TIMEOUT}]==])
set(suite_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(suite_tests_file [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_tests.cmake]==])
include([==[${VORTISAN_SUITE_LISTER}]==])
cmake_policy(POP)
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
