#include "tuning/Tuning.h"
#include "tuning/TuningState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(TuningState, BytesRoundTripAndRefuseDamage)
{
    TuningState state;
    state.source = TuningState::Source::kScala;
    state.scaleText = "x\n1\n3/2\n";
    state.mapText = "0\n0\n127\n60\n69\n440.0\n0\n";
    state.followWhileHeld = true;
    std::vector<unsigned char> bytes;
    tuningbytes::append(state, bytes);
    TuningState read;
    ASSERT_TRUE(tuningbytes::read(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, state);

    const TuningState untouched = read;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(tuningbytes::read(bytes.data(), cut, read)) << cut;
    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(tuningbytes::read(longer.data(), longer.size(), read));
    std::vector<unsigned char> badSource = bytes;
    badSource[3] = 3;
    EXPECT_FALSE(tuningbytes::read(badSource.data(), badSource.size(), read));
    std::vector<unsigned char> badFlags = bytes;
    badFlags[7] = 2;
    EXPECT_FALSE(tuningbytes::read(badFlags.data(), badFlags.size(), read));
    std::vector<unsigned char> huge = bytes;
    huge[8] = 0x7F;
    EXPECT_FALSE(tuningbytes::read(huge.data(), huge.size(), read));
    EXPECT_EQ(read, untouched);
}

TEST(Tuning, NamesAndKeepsWhatWasChosenAndRefusesWithoutChange)
{
    Tuning tuning;
    EXPECT_EQ(tuning.name(), "12-TET");
    ReadError error;
    ASSERT_TRUE(tuning.loadScale("Pythagorean fifths\n2\n3/2\n2/1\n", error));
    EXPECT_EQ(tuning.name(), "Pythagorean fifths");
    const TuningState before = tuning.state();

    EXPECT_FALSE(tuning.loadScale("broken\n2\n3/2\n", error));
    EXPECT_EQ(error.message(), "line 2: the scale has 1 of its 2 notes");
    EXPECT_FALSE(tuning.loadMap("1\n0\n127\n60\n69\n440.0\n", error));
    EXPECT_EQ(tuning.state(), before);
    EXPECT_EQ(tuning.name(), "Pythagorean fifths");

    // A map loaded with equal temperament retunes it through the map.
    tuning.reset();
    ASSERT_TRUE(tuning.loadMap("0\n0\n127\n60\n69\n432.0\n0\n", error));
    tuning.beginBlock();
    EXPECT_NEAR(tuning.pitchOf(69, 0), 1200.0 * std::log2(432.0 / 8.175), 1e-3);
    EXPECT_EQ(tuning.name(), "12-TET");

    tuning.reset();
    tuning.beginBlock();
    EXPECT_EQ(tuning.state(), TuningState{});
    EXPECT_EQ(tuning.pitchOf(61, 0), 6100.0f);
}
