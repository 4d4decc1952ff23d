# A plug-in binary a host loads: a module library named OUTPUT_NAME (with
# SUFFIX, no "lib" prefix) in DIRECTORY. Only the entry points leave it, so
# nothing of ours collides with the host or another plug-in: on Linux the
# version script VERSION_SCRIPT (exports.map beside the CMakeLists by
# default) names them, on Windows the module definition DEF. It links with
# no symbol left undefined, and with the compiler's runtime inside it
# (statically, all of it, on Windows), so it needs nothing the host may lack.
# kestu_add_plugin_module(target OUTPUT_NAME name DIRECTORY dir [SUFFIX .ext]
#                         [VERSION_SCRIPT file] [DEF file] SOURCES file... [LIBRARIES target...])
function(kestu_add_plugin_module target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_NAME;DIRECTORY;SUFFIX;VERSION_SCRIPT;DEF" "SOURCES;LIBRARIES")
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
    RUNTIME_OUTPUT_DIRECTORY ${ARG_DIRECTORY})
  if(ARG_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX ${ARG_SUFFIX})
  endif()
  if(WIN32)
    if(NOT ARG_DEF)
      message(FATAL_ERROR "kestu_add_plugin_module(${target}): no DEF for Windows")
    endif()
    target_sources(${target} PRIVATE ${ARG_DEF})
    target_link_options(${target} PRIVATE -Wl,--no-undefined -static)
  else()
    if(NOT ARG_VERSION_SCRIPT)
      set(ARG_VERSION_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)
    endif()
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${ARG_VERSION_SCRIPT})
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${ARG_VERSION_SCRIPT}
      -Wl,--no-undefined
      -static-libgcc)
  endif()
endfunction()
