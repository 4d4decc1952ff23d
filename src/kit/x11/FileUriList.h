#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The local file paths in a text/uri-list, as file managers put them on a
// drag: one URI a line (CR LF, or LF alone), lines starting with '#' are
// comments. "file:///p", "file:/p" and "file://HOST/p" with HOST "localhost"
// or this machine's name stand for the local path /p, percent escapes
// decoded. Other schemes, files on other hosts and malformed escapes (or an
// escaped NUL) are left out, never guessed at.
std::vector<std::string> filePathsFromUriList(std::string_view list);

} // namespace kit
