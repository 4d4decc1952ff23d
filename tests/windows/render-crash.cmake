# kestu-render.exe with a plug-in that faults: exit code 6, one line saying
# so, and no half-written output left behind.
#   cmake -DEMULATOR=... -DRENDER=... -DPLUGIN=... -DMIDI=... -DOUTPUT=... -P render-crash.cmake
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${EMULATOR} ${RENDER} ${PLUGIN} ${MIDI} -o ${OUTPUT} --quiet
  RESULT_VARIABLE code ERROR_VARIABLE errors TIMEOUT 120)
if(NOT code EQUAL 6)
  message(FATAL_ERROR "exit code ${code}, not 6: ${errors}")
endif()
if(NOT errors MATCHES "kestu-render: error: crashed while rendering \\(access violation\\)")
  message(FATAL_ERROR "unexpected message: ${errors}")
endif()
if(EXISTS ${OUTPUT})
  message(FATAL_ERROR "the half-written ${OUTPUT} was left behind")
endif()
