#pragma once

#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr char pathSeparator = '\\';
// Windows takes either; the system writes the first.
inline constexpr const char* pathSeparators = "\\/";
#else
inline constexpr char pathSeparator = '/';
inline constexpr const char* pathSeparators = "/";
#endif

// The folder part of a file name: everything before its last separator, or the
// whole name when it has none.
std::string directoryOf(std::string_view fileName);

// The folder of the library file this code was loaded from.
std::string moduleDirectory();

} // namespace platform
