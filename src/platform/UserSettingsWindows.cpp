// The per-user store on Windows is the current user's registry itself: keys
// under HKEY_CURRENT_USER, string values as REG_SZ (written with their
// terminating NUL), binary ones as REG_BINARY. The registry makes every
// single value write atomic and serialises writers across processes.

#include "platform/UserSettings.h"

#include <windows.h>

namespace platform {
namespace {

bool validKeyPath(std::string_view path)
{
    return !path.empty() && path.size() <= maximumKeyPathLength && path.find('\0') == std::string_view::npos;
}

bool validValueName(std::string_view name)
{
    return !name.empty() && name.size() <= maximumNameLength && name.find('\0') == std::string_view::npos;
}

// Owns an open key.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey()
    {
        if (key != nullptr)
            RegCloseKey(key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool open(const std::string& path, REGSAM access)
    {
        return RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key) == ERROR_SUCCESS;
    }
    bool create(const std::string& path, REGSAM access)
    {
        return RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                               nullptr, &key, nullptr) == ERROR_SUCCESS;
    }
    HKEY get() const { return key; }

private:
    HKEY key = nullptr;
};

} // namespace

std::string userSettingsFile()
{
    // No file: the store is the registry.
    return {};
}

std::optional<SettingsKey> SettingsKey::open(std::string_view path)
{
    if (!validKeyPath(path))
        return std::nullopt;
    OpenKey key;
    if (!key.open(std::string(path), KEY_READ))
        return std::nullopt;
    return SettingsKey(std::string(path));
}

std::optional<SettingsKey> SettingsKey::create(std::string_view path)
{
    if (!validKeyPath(path))
        return std::nullopt;
    OpenKey key;
    if (!key.create(std::string(path), KEY_ALL_ACCESS))
        return std::nullopt;
    return SettingsKey(std::string(path));
}

std::optional<StoredValue> SettingsKey::readValue(std::string_view name) const
{
    if (!validValueName(name))
        return std::nullopt;
    OpenKey key;
    if (!key.open(keyPath, KEY_READ))
        return std::nullopt;
    const std::string valueName(name);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        size > maximumValueSize)
        return std::nullopt;
    StoredValue value;
    value.name = valueName;
    value.data.resize(size);
    // The value may change between the two calls; a grown one is refused.
    if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, size != 0 ? value.data.data() : nullptr,
                         &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.data.resize(size);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        value.type = ValueType::string;
        // Our strings hold their characters only.
        while (!value.data.empty() && value.data.back() == 0)
            value.data.pop_back();
    } else {
        value.type = ValueType::binary;
    }
    return value;
}

bool SettingsKey::writeValue(std::string_view name, ValueType type, const unsigned char* data, std::size_t size) const
{
    if (!validValueName(name) || size > maximumValueSize || (data == nullptr && size != 0))
        return false;
    OpenKey key;
    if (!key.create(keyPath, KEY_ALL_ACCESS))
        return false;
    const std::string valueName(name);
    if (type == ValueType::string) {
        // A REG_SZ value carries its terminating NUL, even when empty.
        std::string text(reinterpret_cast<const char*>(data), size);
        return RegSetValueExA(key.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
    }
    return RegSetValueExA(key.get(), valueName.c_str(), 0, REG_BINARY, data, static_cast<DWORD>(size)) ==
           ERROR_SUCCESS;
}

} // namespace platform
