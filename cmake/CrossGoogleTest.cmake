# A cross build has no GoogleTest for its target system: build Debian's
# GoogleTest sources (package googletest) with the cross compiler instead,
# under the names find_package(GTest) gives (recent GoogleTest defines them
# itself).
set(KESTU_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources, built for cross builds")
if(NOT EXISTS ${KESTU_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${KESTU_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KESTU_GOOGLETEST_SOURCE}/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Their code, their warnings: our -Werror is not theirs to meet.
foreach(library gtest gtest_main)
  target_compile_options(${library} PRIVATE -w)
endforeach()
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
