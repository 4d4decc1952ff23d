# gtest_discover_tests splits a list handed to it in PROPERTIES, so a target
# given LABELS "a;b" there comes out with the first label only (or none), and
# ctest -L b runs none of its tests. This sets the whole list once the tests
# are known: call it after the target's gtest_discover_tests, whose own
# script then runs first.
# kestu_label_discovered_tests("label;label" target...)
function(kestu_label_discovered_tests labels)
  foreach(target IN LISTS ARGN)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${script} "foreach(test IN LISTS ${target}_TESTS)\n"
                         "  set_tests_properties(\${test} PROPERTIES LABELS \"${labels}\")\n"
                         "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endforeach()
endfunction()

# Every GoogleTest program of the suite is added this way: its cases become
# CTest tests, each with the program's whole list of labels, the per-user
# store kept in the build tree (KESTU_TEST_ENVIRONMENT unless ENVIRONMENT
# names another) and, with TIMEOUT, a longer limit than CTest's default.
# kestu_add_discovered_tests(target LABELS label... [TIMEOUT seconds] [ENVIRONMENT VAR=value])
function(kestu_add_discovered_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT;ENVIRONMENT" "LABELS")
  if(NOT ARG_LABELS)
    message(FATAL_ERROR "kestu_add_discovered_tests(${target}): no LABELS")
  endif()
  if(NOT ARG_ENVIRONMENT)
    set(ARG_ENVIRONMENT ${KESTU_TEST_ENVIRONMENT})
  endif()
  set(properties ENVIRONMENT ${ARG_ENVIRONMENT})
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  kestu_label_discovered_tests("${ARG_LABELS}" ${target})
endfunction()
