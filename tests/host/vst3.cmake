# Kestu.vst3 through our own VST 3 host, beside the VST 2.x library, and in
# a real host. Included from this folder's CMakeLists.txt.
if(NOT TARGET Kestu_vst3)
  return()
endif()

set(KESTU_VST3_BUNDLE ${CMAKE_BINARY_DIR}/Kestu.vst3)
add_library(vst3_test_support STATIC Vst3TestSupport.cpp)
target_link_libraries(vst3_test_support PUBLIC kestu_render_lib)
target_include_directories(vst3_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tools/kestu-render ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(vst3_test_support PUBLIC
  KESTU_LIBRARY="$<TARGET_FILE:Kestu>" KESTU_VST3_BUNDLE="${KESTU_VST3_BUNDLE}")
add_dependencies(vst3_test_support Kestu Kestu_vst3)

# The MIDI-learn map and settings of these tests stay apart from the others'.
set(KESTU_VST3_TEST_ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config-vst3")

add_executable(vst3_tests Vst3BundleTest.cpp)
target_link_libraries(vst3_tests PRIVATE vst3_test_support GTest::gtest_main)
kestu_add_discovered_tests(vst3_tests LABELS library vst3 ENVIRONMENT ${KESTU_VST3_TEST_ENVIRONMENT})

add_test(NAME vst3_bundle_exports_only_entry_points
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/vst3-check-bundle.sh ${KESTU_VST3_BUNDLE})
set_tests_properties(vst3_bundle_exports_only_entry_points PROPERTIES LABELS "library;vst3")

# Ardour 7: scans the bundle, renders through it headless (sample for sample
# the VST 2.x render) and brings a session's settings back from the chunk.
foreach(step scan render state tuned tuned-render)
  add_test(NAME vst3_ardour_${step}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/vst3-ardour.sh ${step} ${KESTU_VST3_BUNDLE} $<TARGET_FILE:Kestu>)
  set_tests_properties(vst3_ardour_${step} PROPERTIES LABELS "host;vst3" SKIP_RETURN_CODE 77 TIMEOUT 240
    ENVIRONMENT ${KESTU_VST3_TEST_ENVIRONMENT})
endforeach()

# The editor's view on a private Xvfb server, against the VST 2.x editor's pixels.
find_package(X11 QUIET)
find_program(KESTU_XVFB_RUN xvfb-run)
if(X11_FOUND AND X11_Xtst_FOUND AND KESTU_XVFB_RUN)
  add_executable(vst3_view_tests Vst3ViewTest.cpp)
  target_link_libraries(vst3_view_tests PRIVATE vst3_test_support GTest::gtest_main ${X11_LIBRARIES} ${X11_Xtst_LIB})
  add_test(NAME vst3_view_tests
    COMMAND ${KESTU_XVFB_RUN} -a -s "-noreset -screen 0 2600x1600x24" $<TARGET_FILE:vst3_view_tests>)
  set_tests_properties(vst3_view_tests PROPERTIES LABELS "library;vst3;editor" TIMEOUT 120
    ENVIRONMENT ${KESTU_VST3_TEST_ENVIRONMENT})
endif()

# Ardour's GUI on a private Xvfb opens Kestu's own VST 3 view: the same
# pixels as the headless editor, before and after real clicks.
if(TARGET editor-screenshot)
  add_test(NAME vst3_ardour_shows_the_editor
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/ardour-editor.sh ${KESTU_VST3_BUNDLE} $<TARGET_FILE:editor-screenshot>)
  set_tests_properties(vst3_ardour_shows_the_editor PROPERTIES LABELS "host;editor;vst3" SKIP_RETURN_CODE 77
    TIMEOUT 240 ENVIRONMENT ${KESTU_VST3_TEST_ENVIRONMENT})
endif()

# Both threads at once; a race finder in the thread-sanitizer build.
add_executable(vst3_thread_tests Vst3ThreadTest.cpp)
target_link_libraries(vst3_thread_tests PRIVATE vst3_test_support GTest::gtest_main)
add_test(NAME vst3_thread_tests COMMAND vst3_thread_tests)
set_tests_properties(vst3_thread_tests PROPERTIES LABELS "vst3;tsan" TIMEOUT 300
  ENVIRONMENT ${KESTU_VST3_TEST_ENVIRONMENT})

# kestu-render opens the bundle too.
add_test(NAME vst3_kestu_render_plays_the_demo
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/vst3-render-demo.sh $<TARGET_FILE:kestu-render> ${KESTU_VST3_BUNDLE}
          $<TARGET_FILE:Kestu> ${PROJECT_SOURCE_DIR}/resources/demo/demo.mid)
set_tests_properties(vst3_kestu_render_plays_the_demo PROPERTIES LABELS "tools;vst3" SKIP_RETURN_CODE 77
  ENVIRONMENT ${KESTU_VST3_TEST_ENVIRONMENT})
