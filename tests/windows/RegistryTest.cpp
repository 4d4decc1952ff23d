// The settings store on Windows is the current user's registry: the values
// the plug-in writes are there as registry values of the given types, and
// what the registry holds is what the plug-in reads.

#include "midilearn/MidiLearnMap.h"
#include "platform/UserSettings.h"
#include "vst2/kestu.h"
#include "settings/SettingsStore.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The key a kestu instance itself uses, below HKEY_CURRENT_USER. Tests that touch it rely on the
// fixture to put the user's values back.
const std::string kestuKey = "Software\\Vok\\Kestu";

// A value exactly as the registry holds it, a string's closing NUL included, so that tests can
// compare the stored form and not the store's reading of it.
struct RawValue {
    DWORD type = 0;
    std::vector<unsigned char> data;
};

// Reads through the Win32 calls and not through platform::SettingsKey, so an error in the store
// cannot hide itself. A missing key and a missing value both give nullopt.
std::optional<RawValue> queryValue(const std::string& key, const char* name)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    DWORD size = 0;
    // With no buffer, this call only reports the type and the size in bytes; the second call then
    // fetches the data into a vector of that size.
    LONG status = RegQueryValueExA(opened, name, nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.data.resize(size);
        status = RegQueryValueExA(opened, name, nullptr, &value.type, value.data.data(), &size);
        // The size is an in-out argument: it now holds the bytes really delivered, which may be
        // fewer if the value shrank between the two calls.
        value.data.resize(size);
    }
    // Closed before the status is looked at, so that the failing path releases the handle too.
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Opens the key, or creates it if it is not there. A failed ASSERT_EQ leaves only this function,
// not the calling test, and it needs the void return type.
void setValue(const std::string& key, const char* name, DWORD type, const std::vector<unsigned char>& data)
{
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(created, name, 0, type, data.data(), DWORD(data.size()));
    RegCloseKey(created);
}

// The bytes a REG_SZ value has for this text. The range runs one past size() to take in the NUL:
// "ab" gives 97, 98, 0 and an empty text gives a single 0.
std::vector<unsigned char> sz(const std::string& text)
{
    return std::vector<unsigned char>(text.c_str(), text.c_str() + text.size() + 1);
}

// A null module handle stands for the running executable, so this is the test program's path,
// which the plug-in linked into it should report as its own.
std::string ownPath()
{
    char path[2048] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

// Each test starts without the plug-in's key and leaves the user's own
// values as they were.
class RegistryTest : public ::testing::Test {
protected:
    // One entry for each saved name; nullopt records that the value was absent, so that TearDown
    // does not invent it. The names are string literals, so keeping bare pointers is enough.
    std::vector<std::pair<const char*, std::optional<RawValue>>> saved;

    void SetUp() override
    {
        // Saving has to come before the deletion below, which takes the key's values with it.
        for (const char* name : {"programpath", "midilearnpath", "MidiAutomation"})
            saved.emplace_back(name, queryValue(kestuKey, name));
        // The results are ignored because either key may well not exist, which is the wanted state
        // anyway.
        RegDeleteKeyA(HKEY_CURRENT_USER, kestuKey.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, testKey.c_str());
    }
    void TearDown() override
    {
        // The whole key goes first, so that values written by the test but not there before do not
        // survive. If nothing had been saved, no setValue follows and the key stays absent.
        RegDeleteKeyA(HKEY_CURRENT_USER, kestuKey.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, testKey.c_str());
        for (const auto& [name, value] : saved)
            if (value)
                setValue(kestuKey, name, value->type, value->data);
    }

    // A key apart from the plug-in's own, for testing the store by itself. As a member it is
    // initialised before SetUp uses it.
    const std::string testKey = "Software\\Vok\\KestuTest";
};

TEST_F(RegistryTest, ValuesAreStoredWithTheirRegistryTypes)
{
    ASSERT_FALSE(platform::SettingsKey::open(testKey)) << "the key does not exist yet";
    const auto key = platform::SettingsKey::create(testKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(platform::SettingsKey::open(testKey));

    const std::string path = "C:\\Users\\someone\\My Presets\\bank.fxb";
    const unsigned char bytes[] = {7, 45, 0xFF, 74, 30, 31, 0xFF};
    // path.size() leaves out the NUL, and the store has to add it: 36 bytes go in here and the
    // registry must hold 37.
    ASSERT_TRUE(key->writeValue("programpath", platform::ValueType::string,
                                reinterpret_cast<const unsigned char*>(path.data()), path.size()));
    ASSERT_TRUE(key->writeValue("MidiAutomation", platform::ValueType::binary, bytes, sizeof bytes));
    // A null pointer goes with size 0 and must be accepted as an empty string.
    ASSERT_TRUE(key->writeValue("empty", platform::ValueType::string, nullptr, 0));

    // As the registry has them: strings with their NUL, binary data as it is.
    const auto rawPath = queryValue(testKey, "programpath");
    ASSERT_TRUE(rawPath);
    EXPECT_EQ(rawPath->type, DWORD(REG_SZ));
    EXPECT_EQ(rawPath->data, sz(path));
    const auto rawBytes = queryValue(testKey, "MidiAutomation");
    ASSERT_TRUE(rawBytes);
    EXPECT_EQ(rawBytes->type, DWORD(REG_BINARY));
    EXPECT_EQ(rawBytes->data, std::vector<unsigned char>(bytes, bytes + sizeof bytes));
    const auto rawEmpty = queryValue(testKey, "empty");
    ASSERT_TRUE(rawEmpty);
    EXPECT_EQ(rawEmpty->data, std::vector<unsigned char>{0}) << "an empty string is one NUL";

    // And read back through the store.
    const auto readPath = key->readValue("PROGRAMPATH");
    ASSERT_TRUE(readPath) << "value names compare without regard to case";
    EXPECT_EQ(readPath->type, platform::ValueType::string);
    // The NUL added on writing must be taken off again, so the same 36 bytes come back.
    EXPECT_EQ(std::string(readPath->data.begin(), readPath->data.end()), path);
    const auto readBytes = key->readValue("MidiAutomation");
    ASSERT_TRUE(readBytes);
    EXPECT_EQ(readBytes->type, platform::ValueType::binary);
    EXPECT_EQ(readBytes->data, rawBytes->data);
    EXPECT_FALSE(key->readValue("missing"));
    // In the registry an empty name means the key's default value; the store must refuse it.
    EXPECT_FALSE(key->writeValue("", platform::ValueType::binary, bytes, sizeof bytes));
}

TEST_F(RegistryTest, AnInstanceStartsAtItsOwnPathAndLeavesItsValuesBehind)
{
    FakeHost host;
    {
        auto plugin = std::make_unique<kestu>(&FakeHost::callback);
        EXPECT_EQ(plugin->synth().settingsStore().modulePath, ownPath());
        EXPECT_EQ(plugin->synth().settingsStore().programPath, ownPath()) << "nothing stored yet";
        EXPECT_EQ(plugin->synth().settingsStore().midiLearnPath, ownPath());
    }
    for (const char* name : {"programpath", "midilearnpath"}) {
        SCOPED_TRACE(name);
        const auto value = queryValue(kestuKey, name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, DWORD(REG_SZ));
        EXPECT_EQ(value->data, sz(ownPath()));
    }
    const auto map = queryValue(kestuKey, "MidiAutomation");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->type, DWORD(REG_BINARY));
}

TEST_F(RegistryTest, StoredPathsAreReadAndOverlongOnesIgnored)
{
    setValue(kestuKey, "programpath", REG_SZ, sz("Z:\\presets\\lead.fxp"));
    // With its NUL this value is 301 bytes long.
    setValue(kestuKey, "midilearnpath", REG_SZ, sz(std::string(300, 'x')));
    SettingsStore store;
    store.registryKey = kestuKey;
    // Set before loading, because a path that is refused is expected to come out as the module's
    // own path.
    store.modulePath = ownPath();
    store.loadSettings();
    EXPECT_EQ(store.programPath, "Z:\\presets\\lead.fxp");
    EXPECT_EQ(store.midiLearnPath, ownPath()) << "300 characters do not fit the 255-byte buffer";
}

TEST_F(RegistryTest, TheMidiLearnMapRoundTripsThroughItsBinaryValue)
{
    struct Case {
        std::vector<unsigned char> stored;
        std::vector<unsigned char> writtenBack;
    };
    // In the first case 0xFF closes each of two entries, 7 45 and 74 30 31. The third shows that
    // saving supplies the closing 0xFF that was missing on loading.
    const Case cases[] = {
        {{7, 45, 0xFF, 74, 30, 31, 0xFF}, {7, 45, 0xFF, 74, 30, 31, 0xFF}},
        {{5, 0xFF}, {}},          // two bytes or fewer: an empty map
        {{5, 3, 4}, {5, 3, 4, 0xFF}}, // the last entry's 0xFF may be missing
    };
    for (const Case& c : cases) {
        setValue(kestuKey, "MidiAutomation", REG_BINARY, c.stored);
        MidiLearnMap map(kestuKey);
        map.loadFromRegistry();
        // Overwrites the value between load and save. Without this the first case would pass even
        // if saveToRegistry wrote nothing, as its stored and expected bytes are the same.
        setValue(kestuKey, "MidiAutomation", REG_BINARY, {1, 2, 3});
        map.saveToRegistry();
        const auto value = queryValue(kestuKey, "MidiAutomation");
        // An empty map must still leave a value behind, one of zero length, and not delete it.
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, DWORD(REG_BINARY));
        EXPECT_EQ(value->data, c.writtenBack);
    }
}

} // namespace
