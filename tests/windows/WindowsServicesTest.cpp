// The Windows services below the plug-in: its resources, its own path, and
// file access with atomic replacement.

#include "platform/BitmapResources.h"
#include "platform/FileAccess.h"
#include "platform/ModuleDirectory.h"
#include "platform/ModulePath.h"
#include "platform/Resources.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <windows.h>

namespace {

using testsupport::TempFolder;

// Looks the bank up twice, through platform::findResource and through FindResourceA, and compares
// the sizes. The two functions take the type and the name in opposite order.
TEST(WindowsResources, TheFactoryBankIsInTheModulesResourceSection)
{
    const platform::Resource bank = platform::findResource("PRESET_RESOURCE", "PRESETS");
    ASSERT_TRUE(bank);
    ASSERT_GE(bank.size, 8u);
    // A VST bank file opens with the tag CcnK, then a four-byte size, then the tag for its kind,
    // hence the offset 8 in the next check.
    EXPECT_EQ(std::memcmp(bank.data, "CcnK", 4), 0);
    EXPECT_EQ(std::memcmp(bank.data + 8, "FxBk", 4), 0);

    // The section as the system's own functions see it.
    const HRSRC found = FindResourceA(GetModuleHandleA(nullptr), "PRESETS", "PRESET_RESOURCE");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(GetModuleHandleA(nullptr), found), bank.size);

    EXPECT_FALSE(platform::findResource("PRESET_RESOURCE", "PRESETS2"));
    EXPECT_FALSE(platform::findResource(nullptr, "PRESETS"));
}

TEST(WindowsResources, TheEditorsBitmapsAreBitmapResourcesOfTheirSizes)
{
    struct Expected {
        int id, width, height;
    };
    // The ids and sizes must agree with what the artwork generator writes as bitmap100 to
    // bitmap104. The 54 rows of 102, for example, are the two LED frames of 27 rows each.
    for (const Expected& e : {Expected{100, 633, 480}, Expected{101, 280, 210}, Expected{102, 36, 54},
                              Expected{103, 42, 4572}, Expected{104, 42, 4699}}) {
        SCOPED_TRACE(e.id);
        // Where the system's own bitmap loader finds them.
        EXPECT_NE(FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(e.id), MAKEINTRESOURCEA(2)), nullptr);
        const platform::BitmapPixels bitmap = platform::loadBitmapResource(e.id);
        EXPECT_EQ(bitmap.width, e.width);
        EXPECT_EQ(bitmap.height, e.height);
    }
    // The first id past the five bitmaps: an absent one must give an empty result.
    EXPECT_FALSE(platform::loadBitmapResource(105));
}

TEST(WindowsModulePath, TheModuleNamesItsOwnFile)
{
    char name[2048];
    ASSERT_TRUE(platform::moduleFileName(name, sizeof name));
    char system[2048] = {};
    GetModuleFileNameA(nullptr, system, sizeof system);
    EXPECT_STREQ(name, system);
    EXPECT_EQ(std::string(name).substr(1, 2), ":\\");
    // The directory comes without a closing backslash, and the test program has to be built under
    // exactly this file name.
    EXPECT_EQ(platform::moduleDirectory() + "\\platform_tests.exe", name);

    // Left uninitialised, so the empty string expected below can only come from the call itself;
    // the caller must not be handed the first few characters of a path.
    char tiny[4];
    EXPECT_FALSE(platform::moduleFileName(tiny, sizeof tiny)) << "a truncated path is no path";
    EXPECT_STREQ(tiny, "");
}

TEST(WindowsFileAccess, ReplacementIsWholeAndLeavesNoTemporaryFiles)
{
    TempFolder folder;
    const std::string path = folder.file("bank.fxb");
    // The long text comes first: were the file overwritten in place without being cut, 4995 old
    // bytes would remain and the read limited to 1024 would fail.
    const std::string first(5000, 'a');
    const std::string second = "short";
    ASSERT_TRUE(platform::writeFileAtomically(path, reinterpret_cast<const unsigned char*>(first.data()), first.size()));
    ASSERT_TRUE(
        platform::writeFileAtomically(path, reinterpret_cast<const unsigned char*>(second.data()), second.size()));

    std::vector<unsigned char> contents;
    ASSERT_EQ(platform::readFileBounded(path, 1024, contents), platform::ReadResult::ok);
    EXPECT_EQ(std::string(contents.begin(), contents.end()), second);
    // Counts everything in the folder, so a temporary file left beside the target would make it
    // two.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);

    // The missing folder must not be created on the way; the write simply fails.
    EXPECT_FALSE(platform::writeFileAtomically(folder.file("no-such-folder/x.fxb"),
                                               reinterpret_cast<const unsigned char*>(second.data()), second.size()));
}

TEST(WindowsFileAccess, ReadsAreBoundedAndRefuseWhatIsNotAFile)
{
    TempFolder folder;
    const std::string path = folder.file("data.bin");
    const std::string text(100, 'x');
    ASSERT_TRUE(platform::writeFileAtomically(path, reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    std::vector<unsigned char> contents;
    // The limit is inclusive: 100 bytes fit a limit of 100 and are too large for 99.
    EXPECT_EQ(platform::readFileBounded(path, 100, contents), platform::ReadResult::ok);
    EXPECT_EQ(platform::readFileBounded(path, 99, contents), platform::ReadResult::tooLarge);
    // The vector still held 100 bytes from the read before, so a refused read has to clear it.
    EXPECT_TRUE(contents.empty());
    EXPECT_EQ(platform::readFileBounded(folder.file("missing"), 100, contents), platform::ReadResult::missing);
    EXPECT_EQ(platform::readFileBounded(folder.path(), 100, contents), platform::ReadResult::failed);
    // Windows opens NUL without complaint, so a successful open is not enough to tell a file from
    // a device.
    EXPECT_EQ(platform::readFileBounded("NUL", 100, contents), platform::ReadResult::failed) << "a device";
}

} // namespace
