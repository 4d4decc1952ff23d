// The tuning changes on the user's thread while the audio thread asks it for
// pitches: every answer is whole (one tuning's pitch, never a mix of two),
// and neither side waits. Run under the thread sanitizer (-L tsan) this is
// also the check that the hand-off has no data race.

#include "tuning/Tuning.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

TEST(TuningThreads, TheAudioThreadAlwaysSeesOneWholeTuning)
{
    // Two scales whose every key differs from the other's and from equal temperament.
    const std::string low = "low\n1\n50.0\n";
    const std::string high = "high\n1\n150.0\n";
    Tuning tuning;
    ReadError error;
    ASSERT_TRUE(tuning.loadScale(low, error));

    std::atomic<bool> done{false};
    std::thread user([&] {
        for (int i = 0; i < 2000; ++i) {
            ReadError ignored;
            tuning.loadScale(i % 2 == 0 ? high : low, ignored);
        }
        done.store(true);
    });
    long blocks = 0;
    while (!done.load() || blocks < 100) {
        tuning.beginBlock();
        // Keys 60 and 61 are one step apart in either scale: 50 or 150 cents.
        const float step = tuning.pitchOf(61, 0) - tuning.pitchOf(60, 0);
        ASSERT_TRUE(step == 50.0f || step == 150.0f) << step;
        ++blocks;
    }
    user.join();
}
