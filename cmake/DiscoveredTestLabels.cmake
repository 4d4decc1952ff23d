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
