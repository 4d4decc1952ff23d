#pragma once

#include <cstddef>
#include <string>

// Reads a string value of the per-user store into target. The key missing,
// the value missing, or a value that does not fit 255 bytes with its
// terminating NUL, all give the empty string.
void readRegistryString(const std::string& key, const char* valueName, std::string& target);
// Writes source as a string value, creating the key when needed; an empty
// key or value name writes nothing. Failures are silent.
void writeRegistryString(const std::string& key, const char* valueName, const std::string& source);

// The last-used file paths an instance remembers for its file dialogs: read
// once at construction, written once at destruction.
class SettingsStore {
public:
    static constexpr std::size_t registryStringCapacity = 255;

    std::string programPath;
    std::string midiLearnPath;
    std::string tuningPath;
    std::string registryKey;
    // The plug-in library's own file: where the dialogs start when nothing
    // has been remembered yet.
    std::string modulePath;

    void loadSettings();
    void saveSettings() const;
};
