// Parameter changes arriving on another thread (automation and MIDI learn on
// the host's audio thread, program changes from MIDI) while the
// user-interface thread idles the editor. Under ThreadSanitizer this shows
// the hand-over race-free; everywhere it checks that the last change wins.

#include "EditorFixture.h"

#include "editor/CaptionMenu.h"
#include "editor/SemitoneField.h"
#include "editor/ValueTransforms.h"

#include <atomic>
#include <thread>

using namespace editortest;

TEST_F(EditorTest, ChangesFromTheAudioThreadReachTheControlsAtIdle)
{
    ASSERT_TRUE(openEditor());
    idle();

    std::atomic<bool> done{false};
    std::atomic<int> idles{0};
    const int tags[] = {parameters::kCutoff, parameters::kResonance, parameters::kOsc1FineTune, parameters::kVolume, parameters::kOsc1On, parameters::kNoiseOn, parameters::kDcfNorm, parameters::kOsc1Transpose, parameters::kOsc2BendRange, parameters::kOsc1Waveform, parameters::kOscLfoWaveform, parameters::kVelocityCurve};
    std::thread audio([&] {
        std::vector<float> left(64), right(64);
        float* outputs[2] = {left.data(), right.data()};
        auto changeProgram = [&](int program) {
            // A MIDI program change, applied at once on this thread.
            MidiBlock midi;
            midi.programChange(0, program);
            plugin->processEvents(midi.list());
            plugin->processReplacing(nullptr, outputs, 64);
        };
        // Long enough for many idles to overlap, however the threads are scheduled.
        for (int k = 0; k < 4000 || idles.load() < 50; ++k) {
            for (int tag : tags)
                plugin->setParameter(tag, static_cast<float>((k * 7 + tag) % 101) / 100.0f);
            if (k % 500 == 250)
                changeProgram(k / 500 % 16);
            plugin->processReplacing(nullptr, outputs, 64);
        }
        changeProgram(7);
        for (int tag : tags)
            plugin->setParameter(tag, 0.23f);
        done = true;
    });
    while (!done.load()) {
        idle();
        idles.fetch_add(1);
    }
    audio.join();
    idle();

    for (int tag : tags) {
        SCOPED_TRACE(tag);
        switch (placement(tag).kind) {
        case layout::ControlKind::parameterMenu:
            EXPECT_EQ(control<CaptionMenu>(tag).currentIndex(),
                      transforms::menuEntryOf(0.23f, 100.0f, control<CaptionMenu>(tag).entryCount()));
            break;
        case layout::ControlKind::semitoneField:
            EXPECT_EQ(control<SemitoneField>(tag).text(), std::to_string(transforms::semitonesOf(0.23f)));
            break;
        default:
            EXPECT_EQ(control(tag).value(), plugin->getParameter(tag));
            break;
        }
    }
    char name[32] = {};
    plugin->getProgramName(name);
    EXPECT_EQ(plugin->getProgram(), 7);
    EXPECT_EQ(control<kit::TextEdit>(63).text(), name);
    EXPECT_EQ(control<CaptionMenu>(64).currentIndex(), 7);
}
