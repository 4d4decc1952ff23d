// A program change while a note sounds fades the note out before the voice
// is reset, whoever asks for it, so the output never steps.

#include "PluginFixture.h"

#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace vst;

namespace {

class ProgramFadeTest : public PluginTest {
protected:
    static constexpr int kBlock = 64;

    // One saw through a low cutoff at full sustain: a sound whose own
    // sample-to-sample steps are small, so a step of the change stands out.
    void playSmoothNote()
    {
        const std::pair<int, float> sound[] = {
            {parameters::kOsc1Waveform, 0.0f},  {parameters::kOsc1On, 1.0f},  {parameters::kOsc2On, 0.0f}, {parameters::kOsc3On, 0.0f}, {parameters::kNoiseOn, 0.0f}, {parameters::kCutoff, 0.15f}, {parameters::kResonance, 0.0f}, {parameters::kDcfEnvDepth, 0.5f},
            {parameters::kAttack, 0.0f}, {parameters::kSustain, 1.0f}, {parameters::kDcfLfoDepth, 0.0f}, {parameters::kVolume, 0.8f}, {parameters::kModWheelCutoff, 0.5f}, {parameters::kVelocityCutoff, 0.5f},  {parameters::kOscLfoSpeed, 0.0f},
        };
        for (const auto& [index, value] : sound)
            plugin->setParameter(index, value);
        MidiBlock midi;
        midi.noteOn(0, 48, 100);
        plugin->processEvents(midi.list());
        for (int b = 0; b < 300; ++b)
            renderBlock();
    }

    void renderBlock()
    {
        render(kBlock);
        heard.insert(heard.end(), left.begin(), left.end());
    }

    static float largestStep(const std::vector<float>& x, std::size_t from, std::size_t to)
    {
        float step = 0.0f;
        for (std::size_t i = from + 1; i < to; ++i)
            step = std::max(step, std::fabs(x[i] - x[i - 1]));
        return step;
    }

    std::vector<float> heard;
};

} // namespace

TEST_F(ProgramFadeTest, EveryWayOfChangingProgramsFadesTheSoundingNote)
{
    testsupport::TempFolder folder;
    ASSERT_TRUE(plugin->synth().saveProgram(folder.file("other.fxp"), true));
    std::vector<unsigned char> state;
    {
        void* data = nullptr;
        const VstInt32 size = plugin->getChunk(&data, false);
        state.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    }
    struct Change {
        const char* who;
        std::function<void()> change;
    };
    const Change changes[] = {
        {"the host", [&] { hostDispatch(effSetProgram, 0, 9); }},
        {"the editor", [&] { plugin->synth().selectProgramNumber(9); }},
        {"the editor's next button", [&] { plugin->synth().selectNextProgram(); }},
        {"MIDI", [&] {
             MidiBlock midi;
             midi.programChange(0, 9);
             plugin->processEvents(midi.list());
         }},
        {"a program file", [&] { ASSERT_TRUE(plugin->synth().loadProgram(folder.file("other.fxp"), true)); }},
        {"a session chunk", [&] { ASSERT_EQ(plugin->setChunk(state.data(), VstInt32(state.size()), false), 1); }},
        {"a paste", [&] {
             plugin->synth().copyCurrentProgram();
             plugin->synth().pasteProgram();
         }},
    };
    const int rate = 44100;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.who);
        heard.clear();
        playSmoothNote();
        const std::size_t at = heard.size();
        c.change();
        for (int b = 0; b < 40; ++b)
            renderBlock();
        const float own = largestStep(heard, at - rate / 20, at);
        ASSERT_GT(own, 0.0f);
        EXPECT_LE(largestStep(heard, at - 1, at + rate / 50), 1.5f * own) << "the sound's own step " << own;
        // Faded out within a few milliseconds, then the reset voice is silent.
        for (std::size_t i = at + rate / 200; i < heard.size(); ++i)
            ASSERT_EQ(heard[i], 0.0f) << "sample " << i - at << " after the change";
    }
}

TEST_F(ProgramFadeTest, StoppingProcessingStillSilencesAtOnce)
{
    playSmoothNote();
    plugin->stopProcess();
    render(kBlock);
    for (float x : left)
        EXPECT_EQ(x, 0.0f);
}

TEST_F(ProgramFadeTest, ANoteThatStartsDuringTheFadePlaysOnTheNewProgram)
{
    playSmoothNote();
    MidiBlock midi;
    midi.programChange(0, 9).noteOn(10, 60, 100);
    plugin->processEvents(midi.list());
    for (int b = 0; b < 20; ++b)
        renderBlock();
    EXPECT_EQ(plugin->getProgram(), 9);
    EXPECT_EQ(plugin->synth().heldKeys().top, 60);
    float loudest = 0.0f;
    for (std::size_t i = heard.size() - 10 * kBlock; i < heard.size(); ++i)
        loudest = std::max(loudest, std::fabs(heard[i]));
    EXPECT_GT(loudest, 0.01f);
}
