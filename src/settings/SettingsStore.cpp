#include "settings/SettingsStore.h"

#include "platform/UserSettings.h"

#include <algorithm>

namespace {

constexpr const char* programPathName = "programpath";
constexpr const char* midiLearnPathName = "midilearnpath";
constexpr const char* tuningPathName = "tuningpath";

} // namespace

void readRegistryString(const std::string& key, const char* valueName, std::string& target)
{
    // Cleared first, so each early return below leaves the empty string.
    target.clear();
    const auto opened = platform::SettingsKey::open(key);
    if (!opened)
        return;
    const auto value = opened->readValue(valueName);
    if (!value)
        return;
    // The stored type is not checked, as on the registry: any value that fits
    // is read as text up to its first NUL.
    const std::size_t bytes = value->data.size() + (value->type == platform::ValueType::string ? 1 : 0);
    // A string's data comes without its NUL, hence the extra one: 254 characters count as 255 and
    // fit, 255 count as 256 and are refused.
    if (bytes > SettingsStore::registryStringCapacity)
        return;
    const auto end = std::find(value->data.begin(), value->data.end(), 0);
    target.assign(value->data.begin(), end);
}

void writeRegistryString(const std::string& key, const char* valueName, const std::string& source)
{
    if (key.empty() || valueName == nullptr || valueName[0] == '\0')
        return;
    const auto created = platform::SettingsKey::create(key);
    if (!created)
        return;
    // The length leaves out the terminating NUL, which the reader adds back when it checks the
    // size.
    created->writeValue(valueName, platform::ValueType::string, reinterpret_cast<const unsigned char*>(source.data()),
                        source.size());
}

void SettingsStore::loadSettings()
{
    readRegistryString(registryKey, programPathName, programPath);
    readRegistryString(registryKey, midiLearnPathName, midiLearnPath);
    readRegistryString(registryKey, tuningPathName, tuningPath);
    if (programPath.empty())
        programPath = modulePath;
    if (midiLearnPath.empty())
        midiLearnPath = modulePath;
    if (tuningPath.empty())
        tuningPath = modulePath;
}

void SettingsStore::saveSettings() const
{
    writeRegistryString(registryKey, programPathName, programPath);
    writeRegistryString(registryKey, midiLearnPathName, midiLearnPath);
    writeRegistryString(registryKey, tuningPathName, tuningPath);
}
