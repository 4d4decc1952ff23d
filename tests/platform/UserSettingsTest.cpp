// The per-user store as instances use it: real files in a private
// $XDG_CONFIG_HOME, several writers in one process and across processes.

#include "platform/UserSettings.h"
#include "settings/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/ConfigHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace platform;

namespace {

// Contains nothing that needs escaping, so the tests can also paste it into hand-written store
// text.
const std::string keyPath = "Software\\Vok\\Kestu";

// The size excludes the terminating NUL, so the stored data is the text alone.
bool writeText(const SettingsKey& key, const std::string& name, const std::string& text)
{
    return key.writeValue(name, ValueType::string, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Opens the key anew on each call, so it checks the store and not the state of a key object the
// test already holds. The two markers keep a missing key and a missing value apart from an empty
// text.
std::string readText(const std::string& name)
{
    const auto key = SettingsKey::open(keyPath);
    if (!key)
        return "<no key>";
    const auto value = key->readValue(name);
    return value ? std::string(value->data.begin(), value->data.end()) : "<missing>";
}

} // namespace

class UserSettingsTest : public ::testing::Test {
protected:
    ScopedConfigHome home;
};

TEST_F(UserSettingsTest, KeysAndTypedValuesPersistInTheConfigFolder)
{
    EXPECT_EQ(userSettingsFile(), home.settingsFile());
    // Has to come before the create below: opening a key that does not exist must fail without
    // leaving a file.
    EXPECT_FALSE(SettingsKey::open(keyPath));
    EXPECT_FALSE(std::filesystem::exists(home.settingsFile())) << "reading creates nothing";

    const auto key = SettingsKey::create(keyPath);
    ASSERT_TRUE(key);
    ASSERT_TRUE(SettingsKey::open("software\\vok\\kestu")) << "key names ignore case";
    EXPECT_FALSE(key->readValue("programpath"));

    const unsigned char blob[] = {7, 45, 0xFF};
    ASSERT_TRUE(writeText(*key, "programpath", "/music/bank.fxb"));
    ASSERT_TRUE(key->writeValue("MidiAutomation", ValueType::binary, blob, sizeof blob));
    // Names ignore case, so this replaces the first path and does not add a second value. Reading
    // "programpath" below must give other.fxb.
    ASSERT_TRUE(writeText(*key, "ProgramPath", "/music/other.fxb")) << "same value, other letter case";

    const auto path = key->readValue("programpath");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->type, ValueType::string);
    EXPECT_EQ(readText("programpath"), "/music/other.fxb");
    const auto automation = key->readValue("MidiAutomation");
    ASSERT_TRUE(automation);
    EXPECT_EQ(automation->type, ValueType::binary);
    EXPECT_EQ(automation->data, (std::vector<unsigned char>{7, 45, 0xFF}));

    struct stat info {};
    ASSERT_EQ(::stat(home.settingsFile().c_str(), &info), 0);
    // The mask 077 covers the permission bits of group and others, none of which may be set.
    EXPECT_EQ(info.st_mode & 077, 0u) << "the folder's files are the user's own";
    for (const auto& entry : std::filesystem::directory_iterator(home.path("Kestu")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "temporary file left behind";
}

TEST_F(UserSettingsTest, WritesThatCannotBeStoredAreRefused)
{
    const auto key = SettingsKey::create(keyPath);
    ASSERT_TRUE(key);
    // One byte over the limit, the smallest size that must be refused.
    const std::vector<unsigned char> huge(maximumValueSize + 1, 1);
    EXPECT_FALSE(key->writeValue("", ValueType::string, nullptr, 0));
    EXPECT_FALSE(key->writeValue(std::string(maximumNameLength + 1, 'n'), ValueType::string, nullptr, 0));
    EXPECT_FALSE(key->writeValue("big", ValueType::binary, huge.data(), huge.size()));
    EXPECT_FALSE(SettingsKey::create(""));
    // A refused write must leave no shortened value behind either.
    EXPECT_EQ(readText("big"), "<missing>");
}

TEST_F(UserSettingsTest, DamagedStoreReadsAsMissingAndIsReplacedOnTheNextWrite)
{
    const std::string valid = "kestu-settings 1\nkey " + keyPath + "\nsz programpath /a/b.fxp\nend\n";
    // Cutting 6 bytes takes "end", its line feed, the one before it and the last letter of the
    // path, so the text stops at "/a/b.fx". In the garbage case the literal is split because the E
    // of "ELF" would otherwise be read as another hex digit of \x7f.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", valid.substr(0, valid.size() - 6)},
        {"garbage", std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(500, '\xAA')},
        {"bad hex", "kestu-settings 1\nkey " + keyPath + "\nbin MidiAutomation 7G\nend\n"},
        {"oversized", std::string(maximumSettingsFileSize + 1, 'x')},
    };
    for (const auto& [label, contents] : cases) {
        // Each pass overwrites the healthy store the previous one left behind.
        home.write(home.settingsFile(), contents);
        EXPECT_FALSE(SettingsKey::open(keyPath)) << label;

        const auto key = SettingsKey::create(keyPath);
        ASSERT_TRUE(key) << label;
        ASSERT_TRUE(writeText(*key, "midilearnpath", "/x.ccm")) << label;
        EXPECT_EQ(readText("midilearnpath"), "/x.ccm") << label;
        // Compared with this pass's contents, so a damaged file has to replace the one set aside
        // in the pass before.
        EXPECT_EQ(home.read(home.path("Kestu/settings.bad")), contents) << label << ": the damaged file is kept aside";
    }
}

TEST_F(UserSettingsTest, AStoreOfALaterVersionIsNeitherReadNorOverwritten)
{
    const std::string later = "kestu-settings 2\nkey " + keyPath + "\nnew-type programpath 1\nend\n";
    home.write(home.settingsFile(), later);
    EXPECT_FALSE(SettingsKey::open(keyPath));
    // Unlike a damaged store, which create accepts and replaces, a later version makes create fail
    // too, so there is no key to write through.
    EXPECT_FALSE(SettingsKey::create(keyPath));
    EXPECT_EQ(home.read(home.settingsFile()), later);
}

TEST_F(UserSettingsTest, ThreadsWritingAtOnceKeepEachOthersValues)
{
    constexpr int writers = 4, rounds = 40;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // The writer's number is captured by value because the loop changes it while the threads
        // run.
        threads.emplace_back([w] {
            // The key is created anew every round, so opening and writing of different threads
            // interleave. Each thread has its own value name: an update built on stale contents
            // would drop or set back another writer's value.
            for (int r = 0; r < rounds; ++r)
                if (const auto key = SettingsKey::create(keyPath))
                    writeText(*key, "writer" + std::to_string(w), std::to_string(r));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Each writer must end at its last round, "39". An older number or a missing value means that
    // another writer's save undid it.
    for (int w = 0; w < writers; ++w)
        EXPECT_EQ(readText("writer" + std::to_string(w)), std::to_string(rounds - 1));
}

TEST_F(UserSettingsTest, ProcessesWritingAtOnceKeepEachOthersValues)
{
    constexpr int rounds = 60;
    const auto writeRounds = [](const std::string& name) {
        // The text changes length and letter from round to round, so a mixture of two writes would
        // not match. Round 59 writes 200 times 'h' (59 % 26 is 7), then "59".
        for (int r = 0; r < rounds; ++r)
            if (const auto key = SettingsKey::create(keyPath))
                writeText(*key, name, std::string(200, 'a' + r % 26) + std::to_string(r));
    };
    // Both sides write to the same store under different names, so only a guard that works across
    // processes keeps both values.
    ASSERT_TRUE(runAlongsideChildProcess([&] { writeRounds("child"); }, [&] { writeRounds("parent"); }));

    const std::string last = std::string(200, 'a' + (rounds - 1) % 26) + std::to_string(rounds - 1);
    EXPECT_EQ(readText("child"), last);
    EXPECT_EQ(readText("parent"), last);
}

TEST_F(UserSettingsTest, StoreLocationFollowsTheXdgRules)
{
    const char* const savedHome = std::getenv("HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string oldHome = savedHome != nullptr ? savedHome : "";
    setenv("HOME", "/home/someone", 1);
    // Only an absolute XDG_CONFIG_HOME counts. A relative or empty one falls back to .config in
    // HOME, which is why HOME is set to a known folder first.
    const std::pair<const char*, std::string> cases[] = {
        {"/etc/xdg-cfg", "/etc/xdg-cfg/Kestu/settings"},
        {"relative/ignored", "/home/someone/.config/Kestu/settings"},
        {"", "/home/someone/.config/Kestu/settings"},
    };
    for (const auto& [config, expected] : cases) {
        setenv("XDG_CONFIG_HOME", config, 1);
        EXPECT_EQ(userSettingsFile(), expected) << config;
    }
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(UserSettingsTest, RegistryStringsFitTwoHundredFiftyFiveBytesOrCountAsMissing)
{
    const auto key = SettingsKey::create(keyPath);
    ASSERT_TRUE(key);
    const unsigned char binaryPath[] = {'/', 'b', 0, 'x'};
    ASSERT_TRUE(key->writeValue("binary", ValueType::binary, binaryPath, sizeof binaryPath));
    // The limit counts the terminating NUL: 254 characters make 255 bytes and fit, 255 characters
    // make 256 and read as empty. The empty text must stay last, as the final check of this test
    // relies on it.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(254, 'p'), std::string(254, 'p')}, // with its NUL exactly 255 bytes
        {std::string(255, 'p'), ""},
        {std::string(300, 'p'), ""},
        {"", ""},
    };
    for (const auto& [stored, expected] : cases) {
        writeRegistryString(keyPath, "programpath", stored);
        // A non-empty start shows that reading clears the target when the value counts as missing.
        std::string target = "before";
        readRegistryString(keyPath, "programpath", target);
        EXPECT_EQ(target, expected) << stored.size() << " characters";
    }
    std::string target;
    readRegistryString(keyPath, "binary", target);
    EXPECT_EQ(target, "/b") << "any type is read as text up to its NUL";
    readRegistryString("Software\\Nowhere", "programpath", target);
    EXPECT_EQ(target, "");

    writeRegistryString("", "programpath", "x");
    writeRegistryString(keyPath, "", "x");
    // Both writes above lack a key path or a value name and must do nothing. The value still has
    // the empty text from the last case, not "x".
    EXPECT_EQ(key->readValue("programpath")->data.size(), 0u);
}
