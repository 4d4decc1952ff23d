// Program file images and the extension rule that picks their format.

#include "programs/ChunkLayout.h"
#include "programs/FileExtension.h"
#include "programs/ParameterTable.h"
#include "programs/ProgramFile.h"
#include "programs/ProgramFormat.h"

#include <gtest/gtest.h>

// Checks how a path yields its extension, how a ProgramFile behaves when indexed, resized and
// assigned, and that programFormat restores what it wrote. The extension is purely textual:
// without a dot the whole path comes back, and a dot in a folder name counts like any other.
TEST(FileExtension, TextAfterTheLastDot)
{
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/home/user/lead.fxp", "fxp"},   {"bank.FXB", "FXB"},   {"a.b.fxb", "fxb"},
        {"/home/user/presets", "/home/user/presets"},           {"trailing.", ""},
        {"/folder.d/file", "d/file"},     {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileExtension(c.path), c.extension) << c.path;
}

TEST(ProgramFile, ImageOperations)
{
    ProgramFile program(fourCharacters("Vok1"), 3, "three");
    program.value(0) = 0.5f;
    program.value(2) = 0.75f;
    EXPECT_EQ(&program.value(9), &program.value(2));
    EXPECT_EQ(&program.value(-1), &program.value(0));

    program.setParameterCount(5);
    // Growing from 3 to 5 keeps the old values and fills the new ones with 0.
    EXPECT_EQ(program.value(2), 0.75f);
    EXPECT_EQ(program.value(4), 0.0f);
    program.setParameterCount(1);
    // Only value 0 is left, so index 3 is limited to it and reads 0.5.
    EXPECT_EQ(program.value(3), 0.5f);

    ProgramFile other(0, 62, "other");
    // Assignment replaces the ID, name and parameter count as well as the values; the target's 62
    // parameters don't survive.
    other = program;
    EXPECT_EQ(other.getParameterCount(), 1);
    EXPECT_EQ(other.getName(), "three");
    EXPECT_EQ(other.getFxID(), fourCharacters("Vok1"));
    EXPECT_EQ(other.value(0), 0.5f);
}

TEST(ProgramFile, ReadsBackWhatWasWritten)
{
    ProgramFile written(fourCharacters("Vok1"), 62, "Round trip");
    for (int p = 0; p < parameters::count; ++p)
        written.value(p) = static_cast<float>(p) / 61.0f;
    const auto image = programFormat.writeToMemory(written);
    ASSERT_EQ(image.size(), 304u);

    ProgramFile read(fourCharacters("Vok1"), 62, "");
    ASSERT_TRUE(programFormat.readFromMemory(read, image.data(), image.size()));
    EXPECT_EQ(read.getName(), "Round trip");
    for (int p = 0; p < parameters::count; ++p)
        ASSERT_EQ(read.value(p), written.value(p)) << p;

    ProgramFile otherPlugin(fourCharacters("Abcd"), 62, "");
    EXPECT_FALSE(programFormat.readFromMemory(otherPlugin, image.data(), image.size()));
    EXPECT_FALSE(programFormat.readFromMemory(read, nullptr, image.size()));
}
