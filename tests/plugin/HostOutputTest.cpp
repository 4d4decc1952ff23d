// What reaches the host's output buffers beyond the voice itself: no residue
// of the engine's denormal handling, the host's own floating-point mode left
// as it was, the voice once per output however the host passes them, and
// replacing or adding as the host asked.

#include "PluginFixture.h"

#include "support/AudioAnalysis.h"

#include <xmmintrin.h>

#include <vector>

using namespace vst;

namespace {

// A note held on program 0 with every source off: the filter gets silence.
void holdSilentNote(KestuUnderTest& plugin, float cutoff)
{
    for (int onOff : {parameters::kOsc1On, parameters::kOsc2On, parameters::kOsc3On, parameters::kNoiseOn})
        plugin.setParameter(onOff, 0.0f);
    plugin.setParameter(parameters::kCutoff, cutoff);
    plugin.setParameter(parameters::kAttack, 0.0f);
    plugin.setParameter(parameters::kSustain, 1.0f);
}

} // namespace

// An offset against denormals inside the filter came out amplified by its
// inverse gain, a square at the block rate (about -60 dBFS at cutoff 0).
TEST_F(PluginTest, NothingAtTheBlockRateWithTheCutoffAtZero)
{
    holdSilentNote(*plugin, 0.0f);
    MidiBlock midi;
    midi.noteOn(0, 48, 127);
    plugin->processEvents(midi.list());
    constexpr int kBlock = 256;
    constexpr int kLength = 1 << 16;
    std::vector<float> out;
    for (int done = 0; done < 2 * kLength; done += kBlock) {
        render(kBlock);
        out.insert(out.end(), left.begin(), left.end());
    }
    const double blockRate = 44100.0 / kBlock;
    for (int harmonic : {1, 3, 5})
        EXPECT_LT(analysis::toDb(analysis::amplitudeAt(out, kLength, kLength, blockRate * harmonic, 44100.0)), -120.0)
            << "harmonic " << harmonic;
    EXPECT_LT(analysis::toDb(analysis::peak(out, kLength)), -120.0);
}

// Whether the host flushes denormals already, partly or not at all.
TEST_F(PluginTest, HostFloatingPointModeIsLeftAsItWas)
{
    const unsigned original = _mm_getcsr();
    constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    for (const unsigned flags : {0u, kFlushToZero, kDenormalsAreZero, kFlushToZero | kDenormalsAreZero}) {
        const unsigned hostMode = (original & ~(kFlushToZero | kDenormalsAreZero)) | flags;
        _mm_setcsr(hostMode);
        MidiBlock midi;
        midi.noteOn(0, 60, 100);
        render(midi, 512);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(original);
        EXPECT_EQ(after, hostMode) << "host flags " << flags;
    }
}

// Some hosts hand one buffer for both outputs (or only one): the voice is
// added once, at the level a stereo pair gets.
TEST_F(PluginTest, SharedOrMissingOutputBufferGetsTheVoiceOnce)
{
    const auto play = [](float** outputs, int n) {
        FakeHost host;
        KestuUnderTest plugin(&FakeHost::callback);
        MidiBlock midi;
        midi.noteOn(0, 60, 100);
        plugin.processEvents(midi.list());
        plugin.processReplacing(nullptr, outputs, n);
    };
    constexpr int n = 4096;
    std::vector<float> left(n), right(n), shared(n), onlyLeft(n), onlyRight(n);
    float* pair[] = {left.data(), right.data()};
    float* same[] = {shared.data(), shared.data()};
    float* leftAlone[] = {onlyLeft.data(), nullptr};
    float* rightAlone[] = {nullptr, onlyRight.data()};
    play(pair, n);
    play(same, n);
    play(leftAlone, n);
    play(rightAlone, n);
    ASSERT_GT(analysis::peak(left), 0.01);
    EXPECT_EQ(left, right);
    EXPECT_EQ(shared, left);
    EXPECT_EQ(onlyLeft, left);
    EXPECT_EQ(onlyRight, left);
}

// Replacing writes over whatever the host's buffers held, silence included
// (before the first note, after the release, in every chunk of a block longer
// than the engine's); the accumulating call adds onto it.
TEST_F(PluginTest, ReplacingOverwritesTheHostBuffersAndAccumulatingAddsToThem)
{
    constexpr int n = 20000; // chunked by the engine
    constexpr float kLeftOver = 7.0f;
    const auto play = [](bool replacing, float fill) {
        FakeHost host;
        KestuUnderTest plugin(&FakeHost::callback);
        std::vector<float> out;
        for (int block = 0; block < 3; ++block) {
            MidiBlock midi;
            if (block == 1)
                midi.noteOn(100, 60, 100).noteOff(5000, 60);
            plugin.processEvents(midi.list());
            std::vector<float> left(n, fill), right(n, fill);
            float* outputs[] = {left.data(), right.data()};
            if (replacing)
                plugin.processReplacing(nullptr, outputs, n);
            else
                plugin.process(nullptr, outputs, n);
            EXPECT_EQ(left, right);
            out.insert(out.end(), left.begin(), left.end());
        }
        return out;
    };
    const std::vector<float> clean = play(true, 0.0f);
    ASSERT_GT(analysis::peak(clean), 0.01);
    EXPECT_EQ(play(true, kLeftOver), clean);
    std::vector<float> added = clean;
    for (float& x : added)
        x += kLeftOver;
    EXPECT_EQ(play(false, kLeftOver), added);
    EXPECT_EQ(play(false, 0.0f), clean);
}
