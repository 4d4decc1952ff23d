// The demo tune through synths installed from Debian: both parts of the tune
// must reach the plug-in and come out as sound.

#include "RenderRun.h"
#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace renderrun;

class RealSynth : public testing::TestWithParam<const char*> {};

TEST_P(RealSynth, PlaysBothPartsOfTheDemoTune)
{
    const std::string plugin = GetParam();
    if (!std::filesystem::exists(plugin))
        GTEST_SKIP() << plugin << " is not installed";
    Scratch s;
    // What these synths leak is theirs, not the host's: sanitized builds look away.
    const auto r = run(s, {plugin, DEMO_MIDI_PATH, "-o", s.path("demo.wav"), "--quiet"}, "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.code, 0) << r.err;
    const Wav w = readWav(s.path("demo.wav"));
    ASSERT_EQ(w.left.size(), std::size_t(22 * 44100)); // 20 s of tune and the default 2 s tail
    for (float x : w.left)
        ASSERT_TRUE(std::isfinite(x));
    // Bass riff in the first half, lead phrase in the second.
    EXPECT_GT(analysis::rms(w.left, 0, 10 * 44100), 1e-3);
    EXPECT_GT(analysis::rms(w.left, 10 * 44100, 20 * 44100), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Debian, RealSynth,
                         testing::Values("/usr/lib/vst/amsynth_vst.so", "/usr/lib/vst/Nekobi-vst.so"),
                         [](const auto& info) { return info.index == 0 ? std::string("amsynth") : std::string("Nekobi"); });
