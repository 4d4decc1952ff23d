/*
 * Recognises shell shortcuts by their suffix and asks the shell's COM objects for the target. Each
 * COM step runs only if the one before succeeded, and target starts as the given path, so a
 * failure at any step returns that path unchanged.
 */
#include "kit/win32/ShellShortcut.h"

#include <cctype>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace kit::win32 {

bool isShortcutFile(const std::string& path)
{
    static constexpr char suffix[] = ".lnk";
    constexpr std::size_t length = sizeof suffix - 1;
    // A bare ".lnk" has no name before the suffix and does not count. For "a.LNK" the loop
    // compares from index 1.
    if (path.size() <= length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - length + i])) != suffix[i])
            return false;
    return true;
}

std::string resolveShortcut(const std::string& path)
{
    if (!isShortcutFile(path))
        return path;
    // The host's thread may or may not have COM already; either way it is
    // balanced here.
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string target = path;
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t widePath[MAX_PATH * 4] = {};
            if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH * 4) > 0 &&
                SUCCEEDED(file->Load(widePath, STGM_READ))) {
                // GetPath can return S_FALSE, which SUCCEEDED would accept, so the test below asks
                // for S_OK and a non-empty result.
                char resolved[MAX_PATH * 4] = {};
                // No search for a moved target: that could stall on a network.
                if (link->GetPath(resolved, sizeof resolved, nullptr, SLGP_RAWPATH) == S_OK && resolved[0] != '\0')
                    target = resolved;
            }
            file->Release();
        }
        link->Release();
    }
    // A failed CoInitializeEx, as on a thread already in another apartment model, must not be
    // balanced; S_FALSE counts as success and must be.
    if (SUCCEEDED(initialised))
        CoUninitialize();
    return target;
}

} // namespace kit::win32
