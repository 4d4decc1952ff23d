# What both mingw-w64 toolchains share. The posix thread variant is the one
# whose C++ library has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${KESTU_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTU_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTU_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTU_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Everything the compiler's runtime brings is linked in: the DLL and the
# programs import system libraries only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
