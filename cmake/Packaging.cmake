# What a release installs beyond the plug-ins and programs (documentation,
# manual pages, the desktop entry) and the Debian package CPack makes of it.
# scripts/release.sh configures a build with the prefix /usr and runs cpack.

set(KESTU_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(KESTU_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/kestu)
set(KESTU_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)

# Debian wants manual pages and the changelog compressed, without a time
# stamp in the gzip header, so the package is the same on every build.
find_program(KESTU_GZIP gzip REQUIRED)
function(kestu_install_gzipped source name destination)
  set(output ${KESTU_PACKAGE_FILES}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTU_PACKAGE_FILES}
    COMMAND ${KESTU_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(kestu_package_${name} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${destination})
endfunction()

# The manual pages name the version they describe.
set(KESTU_VERSION ${PROJECT_VERSION})
set(KESTU_MAN_PROGRAMS kestu-render)
# The standalone JACK program, once it is built here: its page is
# packaging/man/kestu.1, its menu entry and icon below.
if(TARGET kestu_standalone_program)
  list(APPEND KESTU_MAN_PROGRAMS kestu)
  install(FILES ${KESTU_PACKAGING_DIR}/kestu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${KESTU_PACKAGING_DIR}/kestu.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
foreach(program IN LISTS KESTU_MAN_PROGRAMS)
  configure_file(${KESTU_PACKAGING_DIR}/man/${program}.1 ${KESTU_PACKAGE_FILES}/${program}.1 @ONLY)
  kestu_install_gzipped(${KESTU_PACKAGE_FILES}/${program}.1 ${program}.1 ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The changelog is written by hand for each release; the release checks
# make sure its newest entry names this version.
kestu_install_gzipped(${KESTU_PACKAGING_DIR}/debian/changelog changelog ${KESTU_DOC_INSTALL_DIR})
install(FILES ${KESTU_PACKAGING_DIR}/debian/copyright DESTINATION ${KESTU_DOC_INSTALL_DIR})

# CPack strips what install(TARGETS) installs; the binaries inside the
# VST 3 and LV2 bundles come with their folders, and are stripped here.
if(TARGET Kestu_vst3)
  list(APPEND KESTU_BUNDLE_BINARIES ${KESTU_VST3_INSTALL_DIR}/Kestu.vst3/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux/Kestu.so)
endif()
if(TARGET Kestu_lv2)
  list(APPEND KESTU_BUNDLE_BINARIES ${KESTU_LV2_INSTALL_DIR}/Kestu.lv2/Kestu.so)
endif()
foreach(binary IN LISTS KESTU_BUNDLE_BINARIES)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Nerovask)
set(CPACK_PACKAGE_CONTACT "Nerovask <kestu@nerovask.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.nerovask.com/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack indents the lines after the synopsis and turns an empty one into
# the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "monophonic three-oscillator subtractive synthesizer plug-in
Kestu is a monophonic synthesizer: three band-limited oscillators and a
noise source feed a four-pole resonant filter with its own envelope; two
LFOs, portamento, pitch bend, modulation-wheel routing and a velocity
response shape the voice. Every format plays the same sound, sample for
sample, and opens the same editor.

This package installs it as a VST 2.x plug-in (/usr/lib/vst), a CLAP
plug-in (/usr/lib/clap), a VST 3 bundle (/usr/lib/vst3) and an LV2 bundle
(/usr/lib/lv2), where hosts such as Ardour, Qtractor, Carla, Bitwig, REAPER
and Renoise look, and kestu-render, which plays a MIDI file through a
plug-in into a WAV file.")
include(CPack)
