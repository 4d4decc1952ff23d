#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Value types, numbered as the registry numbers REG_SZ and REG_BINARY.
enum class ValueType : std::uint32_t { string = 1, binary = 3 };

// Bounds on what the store reads or keeps; anything larger is refused.
constexpr std::size_t maximumSettingsFileSize = 1024 * 1024;
constexpr std::size_t maximumValueSize = 64 * 1024;
constexpr std::size_t maximumNameLength = 255;
constexpr std::size_t maximumKeyPathLength = 1024;

struct StoredValue {
    std::string name;
    ValueType type = ValueType::binary;
    // A string value holds its characters without a terminating NUL.
    std::vector<unsigned char> data;
};

struct StoredKey {
    std::string path;
    std::vector<StoredValue> values;

    const StoredValue* find(std::string_view name) const;
    void set(StoredValue value);
};

// The per-user store's contents as kept in one text file:
//
//   kestu-settings 1
//   key <path>
//   sz <name> <text>
//   bin <name> <hex digits>
//   end
//
// Fields are separated by one space; names, paths and texts escape bytes
// below 0x21, 0x7F and '%' as %XX. Key paths and value names compare without
// regard to ASCII letter case, as registry names do. The closing "end" line
// tells a complete file from a truncated one.
struct SettingsDocument {
    static constexpr int formatVersion = 1;
    std::vector<StoredKey> keys;

    const StoredKey* find(std::string_view path) const;
    StoredKey& findOrAdd(std::string_view path);
};

enum class ParseResult { ok, corrupt, newerVersion };

// Parses a whole file; anything malformed, truncated or out of bounds is
// corrupt, and document is then left empty.
ParseResult parseSettingsFile(const unsigned char* text, std::size_t size, SettingsDocument& document);
std::string formatSettingsFile(const SettingsDocument& document);

bool namesEqual(std::string_view a, std::string_view b);

} // namespace platform
