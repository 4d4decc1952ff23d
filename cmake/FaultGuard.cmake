# Code that runs inside a fault guard (src/fault/Guard.h) is built with
# -fnon-call-exceptions, so that a faulting instruction can throw to the
# guard: without it a fault at a plain load or store in a frame with cleanups
# lies outside that frame's exception tables and ends in std::terminate.
# Each folder marks its own targets or files.

# kestu_guarded_code(<target> PUBLIC|PRIVATE): the target's code; PUBLIC also
# whatever links the target.
function(kestu_guarded_code target scope)
  target_compile_options(${target} ${scope} -fnon-call-exceptions)
endfunction()

# kestu_guarded_sources(<file>...): only these source files of the folder.
function(kestu_guarded_sources)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fnon-call-exceptions)
endfunction()
