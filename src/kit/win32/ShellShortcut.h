#pragma once

#include <string>

namespace kit::win32 {

// True for a name ending in ".lnk", in any letter case: a shell shortcut.
bool isShortcutFile(const std::string& path);

// The file a shell shortcut points to; the path itself when it is no
// shortcut or cannot be read.
std::string resolveShortcut(const std::string& path);

} // namespace kit::win32
