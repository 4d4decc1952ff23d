#pragma once

#include "platform/SettingsFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A key of the current user's settings store, shaped like a registry key:
// named by a backslash-separated path ("Software\Vok\Kestu"), holding typed
// values by name. Every operation is complete in itself: a read sees the
// store as some writer last left it, and a write changes only the value it
// names, even when other instances or processes write at the same time.
// User-interface thread only: operations touch files and may wait for a
// lock held by another process.
class SettingsKey {
public:
    // The key, if it exists.
    static std::optional<SettingsKey> open(std::string_view path);
    // The key, created (with the store itself) when it does not exist yet.
    static std::optional<SettingsKey> create(std::string_view path);

    // Nothing when the value, the key or the store is missing, unreadable
    // or corrupt.
    std::optional<StoredValue> readValue(std::string_view name) const;
    // Refuses empty names and data above maximumValueSize.
    bool writeValue(std::string_view name, ValueType type, const unsigned char* data, std::size_t size) const;

    const std::string& path() const { return keyPath; }

private:
    explicit SettingsKey(std::string path) : keyPath(std::move(path)) {}
    std::string keyPath;
};

// The file that holds the store, or an empty text when the user's home
// cannot be found.
std::string userSettingsFile();

} // namespace platform
