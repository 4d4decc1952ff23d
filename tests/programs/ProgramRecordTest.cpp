// Program records: the fresh "Default" program and the conversion of programs
// stored in the old choice encoding.

#include "programs/ProgramBank.h"

#include <gtest/gtest.h>

#include <cstring>

// Pins down the values and name of a fresh ProgramRecord, then how convertFromOldFormat maps old
// choices. An old choice is spread over 0 to 1, while a menu value is the choice's number divided
// by 100. Value 60 decides which encoding a record is taken to have.
TEST(ProgramRecord, FreshProgramIsDefault)
{
    const ProgramRecord program;
    EXPECT_STREQ(program.name, "Default");
    struct Case {
        int index;
        float value;
    } cases[] = {{1, 0.5f}, {5, 1.0f}, {11, 0.0f}, {31, 0.1f}, {32, 0.3f}, {39, 1.0f}, {45, 0.67f}, {57, 0.5f},
                 {60, 0.0f}, {61, 0.5f}};
    for (const auto& c : cases)
        EXPECT_EQ(program.values[c.index], c.value) << c.index;
    EXPECT_TRUE(program.isOldFormat());
}

TEST(ProgramRecord, NameKeeps23Characters)
{
    ProgramRecord program;
    char unterminated[40];
    // With no NUL to find, setName has to stop by its own limit and add the terminator itself.
    std::memset(unterminated, 'z', sizeof unterminated); // no NUL anywhere
    program.setName(unterminated);
    EXPECT_EQ(std::strlen(program.name), 23u);
    program.setName(nullptr);
    EXPECT_STREQ(program.name, "");
}

TEST(ProgramRecord, OldFormatChoicesBecomeMenuValues)
{
    // Pairs on either side of a threshold fix where a choice changes. Parameters 19 and 42 have
    // five choices, switching at 0.125, 0.375, 0.625 and 0.875, so 0.374 is choice 1 and becomes
    // 0.01. Parameter 58 has three, 61 becomes 0.5 whatever choice is tried here, and 30 is no
    // choice and passes unchanged.
    struct Case {
        int index;
        float old, converted;
    } cases[] = {
        {0, 0.49f, 0.0f},    {6, 0.5f, 0.01f},    {12, 1.0f, 0.01f},   {29, 0.2f, 0.0f},
        {19, 0.124f, 0.0f},  {19, 0.125f, 0.01f}, {19, 0.374f, 0.01f}, {19, 0.375f, 0.02f},
        {42, 0.6f, 0.02f},   {42, 0.625f, 0.03f}, {42, 0.874f, 0.03f}, {42, 0.875f, 0.04f},
        {58, 0.329f, 0.0f},  {58, 0.33f, 0.01f},  {58, 0.5f, 0.01f},   {58, 0.67f, 0.02f},
        {61, 0.9f, 0.5f},    {30, 0.77f, 0.77f},
    };
    for (const auto& c : cases) {
        ProgramRecord program;
        program.values[c.index] = c.old;
        program.convertFromOldFormat();
        EXPECT_EQ(program.values[c.index], c.converted) << c.index << " at " << c.old;
    }

    ProgramRecord program;
    // The limit lies between these two values: 0.9 still counts as old, 0.903 doesn't.
    program.values[60] = 0.9f;
    EXPECT_TRUE(program.isOldFormat());
    program.values[60] = 0.903f;
    EXPECT_FALSE(program.isOldFormat());
}
