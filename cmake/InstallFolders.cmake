# Where `cmake --install` puts the plug-ins and kestu-render.
#
# Hosts look for plug-ins in per-user folders (~/.vst, ~/.clap, ~/.lv2,
# ~/.vst3) or below a system prefix (<prefix>/lib/vst, lib/clap, lib/lv2,
# lib/vst3). A build configured without a prefix installs for its user, with
# no root rights needed: CMAKE_INSTALL_PREFIX becomes ~/.local (kestu-render
# goes to ~/.local/bin) and the plug-ins go to the user folders. A prefix
# given later takes over, whether at a later configure
# (-DCMAKE_INSTALL_PREFIX=/usr/local) or at install time (cmake --install
# --prefix): the folders are chosen when installing, by the prefix in force
# then. KESTU_<KIND>_INSTALL_DIR, when set, names a folder outright.

# kind, folder below the user's home, folder below a prefix
set(KESTU_INSTALL_FOLDERS
  VST .vst lib/vst
  CLAP .clap lib/clap
  LV2 .lv2 lib/lv2
  VST3 .vst3 lib/vst3
  BIN .local/bin bin)

# The user folders are those of the user who configures.
set(KESTU_USER_HOME "$ENV{HOME}" CACHE INTERNAL "")
set(KESTU_USER_PREFIX "${KESTU_USER_HOME}/.local")
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND KESTU_USER_HOME)
  set(CMAKE_INSTALL_PREFIX "${KESTU_USER_PREFIX}" CACHE PATH
      "Install prefix; left at ~/.local, the plug-ins go to the per-user folders" FORCE)
endif()

# Builds configured before the folders followed the prefix hold the folders
# worked out then, which were never the user's choice.
if(NOT DEFINED CACHE{KESTU_INSTALL_FOLDERS_FOLLOW_PREFIX})
  set(list ${KESTU_INSTALL_FOLDERS})
  while(list)
    list(POP_FRONT list kind user system)
    if(KESTU_${kind}_INSTALL_DIR STREQUAL "${KESTU_USER_HOME}/${user}"
       OR KESTU_${kind}_INSTALL_DIR MATCHES "^(lib[^/]*/(vst|clap|lv2|vst3)|bin)$")
      unset(KESTU_${kind}_INSTALL_DIR CACHE)
    endif()
  endwhile()
  set(KESTU_INSTALL_FOLDERS_FOLLOW_PREFIX ON CACHE INTERNAL "")
endif()

# Run before every install rule: the folders for the prefix in force. Left at
# the user prefix, the rules install below the home folder.
set(user_code "set(CMAKE_INSTALL_PREFIX \"${KESTU_USER_HOME}\")\n")
set(system_code "")
set(summary "")
set(list ${KESTU_INSTALL_FOLDERS})
while(list)
  list(POP_FRONT list kind user system)
  string(APPEND user_code "    set(KESTU_${kind}_FOLDER ${user})\n")
  string(APPEND system_code "    set(KESTU_${kind}_FOLDER ${system})\n")
  set(KESTU_${kind}_INSTALL_DIR "" CACHE PATH "Folder to install the ${kind} files into; empty: by the prefix")
  if(KESTU_${kind}_INSTALL_DIR)
    string(APPEND summary " ${KESTU_${kind}_INSTALL_DIR}")
  else()
    if(CMAKE_INSTALL_PREFIX STREQUAL KESTU_USER_PREFIX)
      string(APPEND summary " ${KESTU_USER_HOME}/${user}")
    else()
      string(APPEND summary " ${CMAKE_INSTALL_PREFIX}/${system}")
    endif()
    # Taken literally into the install rules, which read it when they run.
    set(KESTU_${kind}_INSTALL_DIR "\${KESTU_${kind}_FOLDER}")
  endif()
endwhile()
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"${KESTU_USER_PREFIX}\")
    ${user_code}  else()
${system_code}  endif()
" ALL_COMPONENTS)
message(STATUS "cmake --install puts Kestu in:${summary}")
