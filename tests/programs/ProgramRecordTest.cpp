// Program records: the fresh "Default" program and the conversion of programs
// stored in the old choice encoding.

#include "programs/ProgramBank.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ProgramRecord, FreshProgramIsDefault)
{
    const ProgramRecord program;
    EXPECT_STREQ(program.name, "Default");
    struct Case {
        int index;
        float value;
    } cases[] = {{parameters::kOsc1Pulsewidth, 0.5f}, {parameters::kOsc1On, 1.0f}, {parameters::kOsc2On, 0.0f}, {parameters::kResonance, 0.1f}, {parameters::kDcfEnvDepth, 0.3f}, {parameters::kSustain, 1.0f}, {parameters::kVolume, 0.67f}, {parameters::kModWheelCutoff, 0.5f},
                 {parameters::kFormatMarker, 0.0f}, {parameters::kVelocityDepth, 0.5f}};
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
    struct Case {
        int index;
        float old, converted;
    } cases[] = {
        {parameters::kOsc1Waveform, 0.49f, 0.0f},    {parameters::kOsc2Waveform, 0.5f, 0.01f},    {parameters::kOsc3Waveform, 1.0f, 0.01f},   {parameters::kDcfType, 0.2f, 0.0f},
        {parameters::kOscLfoWaveform, 0.124f, 0.0f},  {parameters::kOscLfoWaveform, 0.125f, 0.01f}, {parameters::kOscLfoWaveform, 0.374f, 0.01f}, {parameters::kOscLfoWaveform, 0.375f, 0.02f},
        {parameters::kDcfLfoWaveform, 0.6f, 0.02f},   {parameters::kDcfLfoWaveform, 0.625f, 0.03f}, {parameters::kDcfLfoWaveform, 0.874f, 0.03f}, {parameters::kDcfLfoWaveform, 0.875f, 0.04f},
        {parameters::kVelocityCurve, 0.329f, 0.0f},  {parameters::kVelocityCurve, 0.33f, 0.01f},  {parameters::kVelocityCurve, 0.5f, 0.01f},   {parameters::kVelocityCurve, 0.67f, 0.02f},
        {parameters::kVelocityDepth, 0.9f, 0.5f},    {parameters::kCutoff, 0.77f, 0.77f},
    };
    for (const auto& c : cases) {
        ProgramRecord program;
        program.values[c.index] = c.old;
        program.convertFromOldFormat();
        EXPECT_EQ(program.values[c.index], c.converted) << c.index << " at " << c.old;
    }

    ProgramRecord program;
    program.values[parameters::kFormatMarker] = 0.9f;
    EXPECT_TRUE(program.isOldFormat());
    program.values[parameters::kFormatMarker] = 0.903f;
    EXPECT_FALSE(program.isOldFormat());
}
