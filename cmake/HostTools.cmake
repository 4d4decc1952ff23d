# Programs that run during the build (the generators of resources) are built
# for the build machine, whatever the plug-in is built for.
#
# A native build builds each generator as a target of its own, puts it into
# <build>/host-tools and collects them under the target kestu-host-tools.
# A cross build does not build them: it imports the same names from
# KESTU_HOST_TOOLS_DIR, the host-tools folder of a native build, so
#   COMMAND <generator> ... DEPENDS <generator>
# in a custom command works unchanged in both.
#
# A generator lives in tools/<name>/ and builds the executable <name>; adding
# one to KESTU_BUILD_TOOLS (tools/CMakeLists.txt) is all either build needs.

set(KESTU_HOST_TOOLS_DIR "" CACHE PATH
  "Cross builds: the host-tools folder of a native build, holding the build-time generators")

if(NOT CMAKE_CROSSCOMPILING)
  add_custom_target(kestu-host-tools)
endif()

# Native build: called for each generator after its folder is added.
function(kestu_host_tool target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/host-tools)
  add_dependencies(kestu-host-tools ${target})
endfunction()

# Cross build: the generators as imported programs of the build machine.
function(kestu_import_host_tools)
  if(NOT KESTU_HOST_TOOLS_DIR)
    message(FATAL_ERROR "A cross build runs the generators of a native build: configure one, build its "
      "target kestu-host-tools and pass its host-tools folder as -DKESTU_HOST_TOOLS_DIR=... "
      "(scripts/build-windows.sh does all of this)")
  endif()
  foreach(tool IN LISTS ARGN)
    set(location ${KESTU_HOST_TOOLS_DIR}/${tool})
    if(NOT EXISTS ${location})
      message(FATAL_ERROR "${location} is missing: build the target kestu-host-tools of the native build first")
    endif()
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${location})
  endforeach()
endfunction()
