/*
 * Turns the settings text into a SettingsDocument and back. Parsing cuts the text into lines,
 * checks the header and the closing line, then decodes each value line into the key named by the
 * latest key line before it. Formatting writes the same grammar, so the escaping on one side and
 * the decoding on the other must change together. Lookups and updates compare through namesEqual,
 * so names differing only in ASCII case share one entry.
 */
#include "platform/SettingsFile.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";
constexpr std::string_view header = "kestu-settings";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bytes from 0x80 up pass unescaped. The parameter is unsigned because a negative char would
// otherwise count as below 0x21.
bool needsEscape(unsigned char c)
{
    return c < 0x21 || c == 0x7F || c == '%';
}

// A space, 0x20, becomes %20: its halves 2 and 0 index hexDigits. With spaces and newlines
// escaped, the parser can split on the raw ones.
void appendEscaped(std::string& out, const unsigned char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = data[i];
        if (needsEscape(c)) {
            out += '%';
            out += hexDigits[c >> 4];
            out += hexDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

void appendEscaped(std::string& out, std::string_view text)
{
    appendEscaped(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Undoes appendEscaped. limit counts decoded bytes, not characters of field, and out may hold a
// partial result after a failure.
bool unescape(std::string_view field, std::size_t limit, std::vector<unsigned char>& out)
{
    out.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        // A raw byte the writer would have escaped is refused, except '%', which starts an escape.
        if (needsEscape(c) && c != '%')
            return false;
        if (c == '%') {
            // Both digits must lie inside the field: "%41" has size 3, so 0 + 2 passes, while "%4"
            // is refused.
            if (i + 2 >= field.size())
                return false;
            const int high = hexValue(field[i + 1]);
            const int low = hexValue(field[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out.push_back(static_cast<unsigned char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
        if (out.size() > limit)
            return false;
    }
    return true;
}

// Unlike a text value, a name may not be empty.
bool unescapeName(std::string_view field, std::size_t limit, std::string& out)
{
    std::vector<unsigned char> bytes;
    if (!unescape(field, limit, bytes) || bytes.empty())
        return false;
    // A name is text: a NUL inside would make it mean two different things.
    if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end())
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool unhex(std::string_view field, std::vector<unsigned char>& out)
{
    out.clear();
    // Two digits make one byte, so the limit applies to half the length. An empty field passes and
    // gives an empty value.
    if (field.size() % 2 != 0 || field.size() / 2 > maximumValueSize)
        return false;
    for (std::size_t i = 0; i < field.size(); i += 2) {
        const int high = hexValue(field[i]);
        const int low = hexValue(field[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

// Splits a line at single spaces into at most count fields; the last field
// may be empty (an empty text value).
bool splitFields(std::string_view line, std::string_view* fields, std::size_t count)
{
    // Needs exactly count - 1 spaces: with count 3, "sz a " gives "sz", "a" and an empty text.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const auto space = line.find(' ');
        if (space == std::string_view::npos)
            return false;
        fields[i] = line.substr(0, space);
        line.remove_prefix(space + 1);
    }
    if (line.find(' ') != std::string_view::npos)
        return false;
    fields[count - 1] = line;
    return true;
}

// Fills document as it goes, so a failure can leave earlier keys in it; parseSettingsFile clears
// them.
ParseResult parseLines(std::string_view text, SettingsDocument& document)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        if (newline == std::string_view::npos)
            return ParseResult::corrupt; // every line, "end" too, ends with a newline
        lines.push_back(text.substr(0, newline));
        text.remove_prefix(newline + 1);
    }
    // The size test comes first because back() on an empty vector is undefined.
    if (lines.size() < 2 || lines.back() != "end")
        return ParseResult::corrupt;

    std::string_view first[2];
    if (!splitFields(lines.front(), first, 2) || first[0] != header)
        return ParseResult::corrupt;
    if (first[1] != "1") {
        // A later version's file is not ours to read or to overwrite.
        const bool numeric = !first[1].empty() && first[1].size() < 9 &&
                             std::all_of(first[1].begin(), first[1].end(), [](char c) { return c >= '0' && c <= '9'; });
        // "2" is a newer version; "0", "02", "x" and numbers of nine or more digits are corrupt.
        return numeric && first[1][0] != '0' ? ParseResult::newerVersion : ParseResult::corrupt;
    }

    // Points into document.keys, where adding a key may move the elements, so it is set again from
    // every findOrAdd.
    StoredKey* key = nullptr;
    std::vector<unsigned char> bytes;
    // Skips the header and the closing line. An "end" any earlier has too few fields and makes the
    // file corrupt.
    for (std::size_t n = 1; n + 1 < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (line.substr(0, 4) == "key ") {
            std::string path;
            if (!unescapeName(line.substr(4), maximumKeyPathLength, path))
                return ParseResult::corrupt;
            // A path that appears twice continues the same key instead of starting a second one.
            key = &document.findOrAdd(path);
            continue;
        }
        std::string_view fields[3];
        if (key == nullptr || !splitFields(line, fields, 3))
            return ParseResult::corrupt;
        StoredValue value;
        if (!unescapeName(fields[1], maximumNameLength, value.name))
            return ParseResult::corrupt;
        if (fields[0] == "sz") {
            value.type = ValueType::string;
            if (!unescape(fields[2], maximumValueSize, bytes))
                return ParseResult::corrupt;
        } else if (fields[0] == "bin") {
            value.type = ValueType::binary;
            if (!unhex(fields[2], bytes))
                return ParseResult::corrupt;
        } else {
            return ParseResult::corrupt;
        }
        value.data = bytes;
        // When a name repeats within a key, the last line wins.
        key->set(std::move(value));
    }
    return ParseResult::ok;
}

} // namespace

// Folds only A to Z, independent of the locale; all other bytes must match exactly.
bool namesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

const StoredValue* StoredKey::find(std::string_view name) const
{
    for (const auto& value : values)
        if (namesEqual(value.name, name))
            return &value;
    return nullptr;
}

// A replaced value keeps its position but takes the new value's spelling of the name.
void StoredKey::set(StoredValue value)
{
    for (auto& existing : values) {
        if (namesEqual(existing.name, value.name)) {
            existing = std::move(value);
            return;
        }
    }
    values.push_back(std::move(value));
}

const StoredKey* SettingsDocument::find(std::string_view path) const
{
    for (const auto& key : keys)
        if (namesEqual(key.path, path))
            return &key;
    return nullptr;
}

// An existing key keeps its first spelling. The reference holds only until another key is added,
// since that may move the keys.
StoredKey& SettingsDocument::findOrAdd(std::string_view path)
{
    for (auto& key : keys)
        if (namesEqual(key.path, path))
            return key;
    keys.push_back(StoredKey{std::string(path), {}});
    return keys.back();
}

ParseResult parseSettingsFile(const unsigned char* text, std::size_t size, SettingsDocument& document)
{
    document.keys.clear();
    if (size > maximumSettingsFileSize)
        return ParseResult::corrupt;
    const ParseResult result = parseLines(std::string_view(reinterpret_cast<const char*>(text), size), document);
    if (result != ParseResult::ok)
        document.keys.clear();
    return result;
}

// Checks no limits itself: names must be non-empty and sizes within the header's bounds, or
// parseSettingsFile will refuse the result.
std::string formatSettingsFile(const SettingsDocument& document)
{
    std::string out;
    out += header;
    out += ' ';
    out += std::to_string(SettingsDocument::formatVersion);
    out += '\n';
    for (const auto& key : document.keys) {
        out += "key ";
        appendEscaped(out, key.path);
        out += '\n';
        for (const auto& value : key.values) {
            out += value.type == ValueType::string ? "sz " : "bin ";
            appendEscaped(out, value.name);
            out += ' ';
            if (value.type == ValueType::string) {
                appendEscaped(out, value.data.data(), value.data.size());
            } else {
                // Binary data is written as two digits per byte, without '%': 0x4F becomes "4F".
                for (const unsigned char byte : value.data) {
                    out += hexDigits[byte >> 4];
                    out += hexDigits[byte & 15];
                }
            }
            out += '\n';
        }
    }
    out += "end\n";
    return out;
}

} // namespace platform
