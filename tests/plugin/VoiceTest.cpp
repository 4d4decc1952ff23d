// Notes through the whole plug-in: the modules run in their order over the
// block buffers and the voice lands in both host outputs.

#include "PluginFixture.h"

#include "support/AudioAnalysis.h"

class VoiceTest : public PluginTest {
protected:
    // One saw oscillator straight through an open filter, engine units set
    // directly on the modules.
    void SetUp() override
    {
        Voice& voice = plugin->synth().voiceEngine();
        plugin->engineParams.set(5, 1.0f);
        voice.oscillator[0].set(0, 0.0f);
        // Construction applied program 0; undo its transposition and fine tune.
        voice.oscillator[0].set(1, 0.0f);
        voice.oscillator[0].set(2, 0.0f);
        voice.mixer.set(0, 1.0f);
        voice.mixer.set(4, 1.0f);
        voice.dcf.set(1, 1.0f);
        voice.resetFilter(); // no glide up from the construction cutoff
        voice.cutoffMod.set(2, 0.0f);
        for (Envelope* envelope : {&voice.ampEnvelope, &voice.dcfEnvelope}) {
            envelope->set(0, 0.001f);
            envelope->set(1, 1.0f);
            envelope->set(2, 1.0f);
            envelope->set(3, 0.01f);
        }
        voice.outputAmp.set(0, 1.0f);
        plugin->controls.idleThreshold = 2000;
    }

    std::vector<float> play(MidiBlock first, int blocks, int blockSize = 256)
    {
        std::vector<float> all;
        for (int b = 0; b < blocks; ++b) {
            MidiBlock none;
            render(b == 0 ? first : none, blockSize);
            EXPECT_EQ(left, right) << "block " << b;
            all.insert(all.end(), left.begin(), left.end());
        }
        return all;
    }
};

TEST_F(VoiceTest, NoteSoundsAtItsPitchFromItsSample)
{
    MidiBlock midi;
    midi.noteOn(100, 69, 127);
    const auto out = play(midi, 200);
    // Before the note only the anti-denormal offsets move, far below hearing.
    for (int i = 0; i < 100; ++i)
        ASSERT_LT(std::fabs(out[std::size_t(i)]), 1e-4f) << i;
    EXPECT_NE(out[101], 0.0f);
    EXPECT_NEAR(analysis::dominantFrequency(out, 8192, 32768, 44100.0), 439.957, 0.05);
    EXPECT_GT(analysis::rms(out, 8192), 0.1);
}

TEST_F(VoiceTest, SwitchedOffSourcesAreSkipped)
{
    plugin->engineParams.set(5, 0.0f);
    plugin->synth().voiceEngine().mixer.set(4, 0.0f);
    MidiBlock midi;
    midi.noteOn(0, 69, 127);
    const auto out = play(midi, 20);
    EXPECT_LT(analysis::peak(out), 1e-6);
}

TEST_F(VoiceTest, IdleVoiceLeavesOrClearsTheHostBuffers)
{
    MidiBlock midi;
    midi.noteOn(0, 60, 127);
    play(midi, 10);
    MidiBlock release;
    release.noteOff(0, 60);
    play(release, 12); // 3072 samples: past the idle threshold
    ASSERT_TRUE(plugin->synth().controlState().isIdle());

    render(256);
    EXPECT_EQ(analysis::peak(left), 0.0);
    std::vector<float> host(64, 0.25f);
    float* outputs[2] = {host.data(), host.data()};
    plugin->process(nullptr, outputs, 64);
    for (float sample : host)
        ASSERT_EQ(sample, 0.25f);
}

TEST_F(VoiceTest, ProcessAddsIntoWhatTheHostBuffersHold)
{
    MidiBlock midi;
    midi.noteOn(0, 60, 127);
    render(midi, 256);
    const std::vector<float> alone = left;
    // Same state again: a fresh plug-in, this time added onto a constant.
    plugin = std::make_unique<KestuUnderTest>(&FakeHost::callback);
    SetUp();
    std::vector<float> l(256, 0.5f), r(256, 0.5f);
    float* outputs[2] = {l.data(), r.data()};
    plugin->processEvents(midi.list());
    plugin->process(nullptr, outputs, 256);
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ(l[i], 0.5f + alone[i]) << i;
    EXPECT_EQ(l, r);
}

TEST_F(VoiceTest, LongHostBlocksSoundLikeShortOnes)
{
    MidiBlock midi;
    midi.noteOn(700, 64, 100);
    const auto chunked = play(midi, 4, 2048);
    plugin = std::make_unique<KestuUnderTest>(&FakeHost::callback);
    SetUp();
    plugin->setBlockSize(2048);
    const auto whole = play(midi, 4, 2048);
    for (int i = 0; i < 700; ++i)
        ASSERT_LT(std::fabs(chunked[std::size_t(i)]), 1e-4f) << i;
    EXPECT_NE(chunked[701], 0.0f);
    EXPECT_NEAR(analysis::rms(chunked, 1024), analysis::rms(whole, 1024), 1e-3);
}
