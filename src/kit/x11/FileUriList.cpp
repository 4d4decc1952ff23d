/*
 * Turns a text/uri-list into local paths. Each line is cut out, reduced by localPathPart to its
 * still encoded path, and only then percent-decoded, so an escaped slash cannot shift where the
 * host ends. Both helpers answer with an empty optional for a line they reject, and that line is
 * skipped without affecting the others.
 */
#include "kit/x11/FileUriList.h"

#include <optional>

#include <unistd.h>

namespace kit {

namespace {

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Two digits must follow the percent sign: "%4" at the end is rejected, while "%41" gives
        // 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Only text is folded to lower case, and only for ASCII letters, so prefix must be given in lower
// case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool isThisMachine(std::string_view host)
{
    // The length test turns the prefix match into a full one, so "localhost.example" does not
    // pass.
    if (host.empty() || (host.size() == 9 && startsWithNoCase(host, "localhost")))
        return true;
    // The last byte stays zero, so a name that fills the buffer is still terminated.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && host == name;
}

// The encoded path of a local file URI, or nothing for anything else.
std::optional<std::string_view> localPathPart(std::string_view uri)
{
    if (!startsWithNoCase(uri, "file:"))
        return std::nullopt;
    uri.remove_prefix(5);
    if (uri.starts_with("//")) {
        uri.remove_prefix(2);
        const std::size_t slash = uri.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = uri.substr(0, slash);
        if (!isThisMachine(host))
            return std::nullopt;
        uri.remove_prefix(slash);
    }
    if (!uri.starts_with("/"))
        return std::nullopt;
    return uri;
}

} // namespace

std::vector<std::string> filePathsFromUriList(std::string_view list)
{
    std::vector<std::string> paths;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // A last line without a line feed uses up the rest of the list, which ends the loop.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto encoded = localPathPart(line);
        if (!encoded)
            continue;
        if (auto path = percentDecoded(*encoded))
            paths.push_back(std::move(*path));
    }
    return paths;
}

} // namespace kit
