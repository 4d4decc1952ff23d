#include "tuning/KeyPitches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

ScalaScale scaleOf(const std::string& text)
{
    ScalaScale scale;
    ReadError error;
    EXPECT_TRUE(readScalaScale(text, scale, error)) << error.message();
    return scale;
}

KeyboardMap mapOf(const std::string& text)
{
    KeyboardMap map;
    ReadError error;
    EXPECT_TRUE(readKeyboardMap(text, map, error)) << error.message();
    return map;
}

double hzOf(float cents) { return 8.175 * std::pow(2.0, double(cents) / 1200.0); }

} // namespace

// Twelve equal semitones through the standard map play exactly what the
// synth plays without a tuning, whether written in cents or as 2/1.
TEST(KeyPitches, EqualTemperamentThroughTheStandardMapIsKeyTimesAHundred)
{
    const KeyPitches plain = KeyPitches::equalTemperament();
    std::string cents = "equal\n12\n";
    for (int i = 1; i < 12; ++i)
        cents += std::to_string(100 * i) + ".0\n";
    for (const std::string& text : {cents + "1200.0\n", cents + "2/1\n"}) {
        KeyPitches pitches;
        ReadError error;
        ASSERT_TRUE(tunedPitches(scaleOf(text), KeyboardMap::standard(), pitches, error));
        for (int key = 0; key < 128; ++key) {
            EXPECT_EQ(pitches.cents[key], plain.cents[key]) << key;
            EXPECT_EQ(pitches.cents[key], float(key * 100)) << key;
            EXPECT_TRUE(pitches.plays[key]);
        }
    }
}

TEST(KeyPitches, NineteenEqualStepsFromMiddleCWithTheSynthsOwnA)
{
    std::string text = "19-EDO\n19\n";
    for (int i = 1; i <= 19; ++i)
        text += std::to_string(1200.0 * i / 19.0) + "\n";
    KeyPitches pitches;
    ReadError error;
    ASSERT_TRUE(tunedPitches(scaleOf(text), KeyboardMap::standard(), pitches, error));
    // Key 69 keeps the reference, the others step 1200/19 cents from it.
    EXPECT_EQ(pitches.cents[69], 6900.0f);
    for (int key = 0; key < 128; ++key)
        EXPECT_NEAR(pitches.cents[key], 6900.0 + (key - 69) * 1200.0 / 19.0, 2e-3) << key;
}

TEST(KeyPitches, AMapPlacesTheReferenceFrequencyAndLeavesKeysOut)
{
    // Five-limit just major on the white keys from key 62 (degree 0), 432 Hz
    // on key 66 (degree 2, 5/4 above), keys outside 30..90 and the map's 'x'
    // steps silent.
    const ScalaScale just = scaleOf("just\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n");
    const KeyboardMap map = mapOf("12\n30\n90\n62\n66\n432.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n");
    KeyPitches pitches;
    ReadError error;
    ASSERT_TRUE(tunedPitches(just, map, pitches, error)) << error.message();
    EXPECT_NEAR(hzOf(pitches.cents[66]), 432.0, 432.0 * 1e-6);
    EXPECT_NEAR(hzOf(pitches.cents[62]), 432.0 * 4.0 / 5.0, 1e-3);
    EXPECT_NEAR(hzOf(pitches.cents[74]), 432.0 * 8.0 / 5.0, 1e-3);  // an octave above key 62
    EXPECT_NEAR(hzOf(pitches.cents[57]), 432.0 * 3.0 / 5.0, 1e-3);  // 3/2 an octave below it
    for (const int silent : {63, 65, 68, 70, 72, 75, 29, 91, 0, 127})
        EXPECT_FALSE(pitches.plays[silent]) << silent;
    for (const int sounding : {30, 62, 64, 66, 67, 69, 71, 73, 90})
        EXPECT_TRUE(pitches.plays[sounding]) << sounding;
}

TEST(KeyPitches, RefusesWhatTheScaleCannotGive)
{
    const ScalaScale five = scaleOf("pentatonic\n5\n200.0\n400.0\n700.0\n900.0\n2/1\n");
    KeyPitches pitches = KeyPitches::equalTemperament();
    ReadError error;
    EXPECT_FALSE(tunedPitches(five, mapOf("0\n0\n127\n60\n69\n440.0\n9\n"), pitches, error));
    EXPECT_EQ(error.line, 7);
    EXPECT_NE(error.fault.find("beyond the scale's 5 notes"), std::string::npos);
    EXPECT_FALSE(tunedPitches(five, mapOf("2\n0\n127\n60\n61\n440.0\n5\n0\nx\n"), pitches, error));
    EXPECT_EQ(error.line, 5);
    EXPECT_NE(error.fault.find("reference key 61 plays nothing"), std::string::npos);
    EXPECT_EQ(pitches.cents[61], 6100.0f) << "refused: nothing changed";
}
