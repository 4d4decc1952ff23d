/*
 * Loads and releases a library through the Win32 loader, keeping the module handle in handle_,
 * where null means nothing is loaded. open drops an earlier library first, and on failure it
 * leaves a one-line message in error_, built from the system's error code.
 */
#include "SharedLibrary.h"

#include <windows.h>

namespace render {

namespace {

std::string systemMessage(DWORD error)
{
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    for (char& c : message)
        if (c == '\r' || c == '\n')
            c = ' ';
    // FormatMessageA returns 0 when it has no text for a code, so the string is empty and the
    // number is given instead, as in "error 126".
    return message.empty() ? "error " + std::to_string(error) : message;
}

} // namespace

bool SharedLibrary::open(const std::string& path)
{
    close();
    // A bare name would be searched for along the system's path.
    const bool hasFolder = path.find_first_of("\\/:") != std::string::npos;
    const std::string openPath = hasFolder ? path : ".\\" + path;
    // No error box for a library that fails to load: the message is ours to give.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = LoadLibraryExA(openPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Read before the error mode is restored, since a later system call may overwrite the thread's
    // last error.
    const DWORD error = GetLastError();
    SetErrorMode(previousMode);
    if (handle_ != nullptr)
        return true;
    error_ = systemMessage(error);
    return false;
}

void* SharedLibrary::symbol(const char* name) const
{
    if (handle_ == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void SharedLibrary::close()
{
    if (handle_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

} // namespace render
