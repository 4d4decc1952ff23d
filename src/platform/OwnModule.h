#pragma once

#ifdef _WIN32

#include <windows.h>

namespace platform {

// The module (DLL or program) this code was linked into, found from the
// address of one of its own functions: the host's handle to it is not ours
// to ask for, and GetModuleHandle(nullptr) would name the host.
HMODULE ownModule();

} // namespace platform

#endif
