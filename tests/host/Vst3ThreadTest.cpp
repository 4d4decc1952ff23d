// Kestu.vst3 driven from two threads at once, as hosts drive it: the audio
// thread processes blocks with notes, controllers (a learned one among them)
// and parameter changes, while the user-interface thread reads values and
// texts, saves and loads the state and switches programs. Under the thread
// sanitizer any unguarded sharing in the adapter shows as a race; elsewhere
// it checks that nothing breaks, that all notes off leaves nothing sounding
// and that every controller lands once.

#include "Vst3TestSupport.h"
#include "programs/ParameterTable.h"
#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"
#include "vst3/ParameterMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

template <class T>
T* methods(T** object)
{
    return v3_cpp_obj(object);
}

} // namespace

TEST(Vst3Threads, AudioAndUserInterfaceThreadsTogether)
{
    auto plugin = vst3test::openBundle(44100.0, 128);
    v3_edit_controller** controller = plugin->controller();
    v3_param_id programId = 0;
    ASSERT_TRUE(plugin->programParameter(programId));
    std::vector<std::uint8_t> state;
    ASSERT_TRUE(plugin->saveState(state));

    v3_midi_mapping** mapping = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(controller, v3_midi_mapping_iid, &mapping), V3_OK);
    v3_param_id modWheel = 0;
    methods(mapping)->get_midi_controller_assignment(mapping, 0, 0, 1, &modWheel);
    v3_cpp_obj_unref(mapping);

    plugin->start();
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int block = 0; block < 5000; ++block) {
            v3_event note{};
            note.type = block % 8 == 0 ? V3_EVENT_NOTE_ON : V3_EVENT_NOTE_OFF;
            note.sample_offset = block % 128;
            note.note_on.pitch = static_cast<std::int16_t>(36 + block % 48);
            note.note_on.velocity = 0.7f;
            if (block % 4 == 0)
                plugin->queueEvent(note);
            plugin->queueChange(modWheel, 5, (block % 128) / 127.0);
            plugin->queueChange(parameters::kCutoff, 64, (block % 100) / 100.0);
            if (block % 1000 == 500)
                plugin->queueChange(programId, 10, (block / 1000) / 63.0);
            plugin->process(128);
        }
        done = true;
    });
    int rounds = 0;
    while (!done) {
        for (v3_param_id id = 0; id < parameters::count; ++id) {
            const double value = methods(controller)->get_parameter_normalised(controller, id);
            v3_str_128 text{};
            methods(controller)->get_parameter_string_for_value(controller, id, value, text);
        }
        methods(controller)->get_parameter_normalised(controller, programId);
        methods(controller)->get_parameter_normalised(controller, modWheel);
        std::vector<std::uint8_t> saved;
        EXPECT_TRUE(plugin->saveState(saved));
        EXPECT_TRUE(plugin->loadState(state));
        ++rounds;
    }
    audio.join();
    plugin->stop();
    EXPECT_GT(rounds, 0);
}

namespace {

// What a host hands between its threads: the user interface's edits for the
// next block, and what the audio thread sent or heard, for the controller.
// While the audio thread listens for silence, the user makes no program
// change: one would fade out whatever sounds and hide a stuck note.
struct HostHandOff {
    using Values = std::vector<std::pair<v3_param_id, double>>;
    std::mutex lock;
    Values forNextBlock;
    Values forController;
    bool programsHeld = false;

    void post(Values& to, v3_param_id id, double value)
    {
        std::lock_guard<std::mutex> hold(lock);
        to.emplace_back(id, value);
    }
    void postProgram(v3_param_id id, double value)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!programsHeld)
            forNextBlock.emplace_back(id, value);
    }
    Values take(Values& from)
    {
        std::lock_guard<std::mutex> hold(lock);
        Values taken;
        taken.swap(from);
        return taken;
    }
    // The edits for the next block; from then on program changes wait or not.
    Values takeEdits(bool holdPrograms)
    {
        std::lock_guard<std::mutex> hold(lock);
        programsHeld = holdPrograms;
        Values taken;
        taken.swap(forNextBlock);
        return taken;
    }
};

vst3test::MidiMessage message(std::int64_t frame, int status, int data1, int data2)
{
    vst3test::MidiMessage m{};
    m.frame = frame;
    m.bytes[0] = std::uint8_t(status);
    m.bytes[1] = std::uint8_t(data1);
    m.bytes[2] = std::uint8_t(data2);
    return m;
}

double peakOf(const float* samples, int frames)
{
    double peak = 0.0;
    for (int i = 0; i < frames; ++i)
        peak = std::max(peak, double(std::fabs(samples[i])));
    return peak;
}

} // namespace

// A busy host's two threads. The audio thread plays notes and sends
// controllers through the MIDI mapping (a learned one, the mod wheel, pitch
// bend) and ends each phase with all-notes-off, a note struck just before it.
// Meanwhile the user-interface thread switches programs and edits parameters
// as hosts do (setParamNormalized, and the same edit handed to the next
// block), keeps the controller in step with every controller value the
// audio thread sent or the synth reported, and reads the stand-ins' values
// again, handing any it did not set to the next block. Once the release is
// over after an all-notes-off nothing may sound, and the learned controller
// must have moved its parameter exactly once for every message sent.
TEST(Vst3Threads, AllNotesOffSilencesAndEachControllerLandsOnceWhileTheUserInterfaceEdits)
{
    constexpr int cutoff = 30;
    constexpr std::uint8_t learnedCc = 74;
    testsupport::TempFolder settings;
    const std::string settingsPath = settings.path();
    ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", settingsPath.c_str());
    {
        // The binding reaches the bundle through the user's stored map.
        vst3test::Vst2Reference learner(44100.0, 256);
        learner.setParameter(parameters::kMidiLearnMode, 0.25f); // learning on
        learner.setParameter(parameters::kMidiLearnSelect, float(cutoff));
        render::VstEventList events(1);
        const std::uint8_t cc[3] = {0xB0, learnedCc, 10};
        events.add(0, cc, 3);
        learner.start();
        learner.processEvents(events.list());
        learner.process(256);
        learner.stop();
        learner.setParameter(parameters::kMidiLearnMode, 0.0f); // learning off; the map is saved on close
    }

    constexpr int maxBlock = 512;
    auto plugin = vst3test::openBundle(44100.0, maxBlock);
    v3_edit_controller** controller = plugin->controller();
    v3_param_id programId = 0;
    ASSERT_TRUE(plugin->programParameter(programId));
    v3_midi_mapping** mapping = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(controller, v3_midi_mapping_iid, &mapping), V3_OK);
    std::vector<v3_param_id> standIns;
    for (std::int16_t cc : {std::int16_t(1), std::int16_t(learnedCc), std::int16_t(123), vst3::kPitchBend}) {
        v3_param_id id = 0;
        ASSERT_EQ(methods(mapping)->get_midi_controller_assignment(mapping, 0, 0, cc, &id), V3_OK);
        standIns.push_back(id);
    }
    v3_cpp_obj_unref(mapping);

    HostHandOff handOff;
    std::atomic<bool> done{false};
    std::atomic<int> stuckPhases{0};
    int learnedSent = 0;
    int learnedLanded = 0;
    // Activated and deactivated on the user-interface thread, as hosts do.
    plugin->start();
    std::thread audio([&] {
        std::mt19937 random(20270104);
        render::VstEventList events(64);
        const auto play = [&](int frames, const std::vector<vst3test::MidiMessage>& midi, bool holdPrograms = false) {
            // As hosts do, a block carries the newest of the user's edits to each parameter.
            std::map<v3_param_id, double> edits;
            for (const auto& edit : handOff.takeEdits(holdPrograms))
                edits[edit.first] = edit.second;
            for (const auto& edit : edits)
                plugin->queueChange(edit.first, 0, edit.second);
            events.clear();
            for (const auto& m : midi) {
                events.add(std::int32_t(m.frame), m.bytes, 3);
                if ((m.bytes[0] & 0xF0) == 0xB0 || (m.bytes[0] & 0xF0) == 0xE0) {
                    const v3_param_id id = (m.bytes[0] & 0xF0) == 0xE0 ? standIns[3]
                                           : m.bytes[1] == 1           ? standIns[0]
                                           : m.bytes[1] == learnedCc   ? standIns[1]
                                                                       : standIns[2];
                    const double value = (m.bytes[0] & 0xF0) == 0xE0 ? (m.bytes[2] << 7 | m.bytes[1]) / 16383.0
                                                                     : m.bytes[2] / 127.0;
                    handOff.post(handOff.forController, id, value);
                }
            }
            plugin->processEvents(events.list());
            plugin->process(frames);
            for (std::size_t q = 0; q < plugin->outputChanges().size(); ++q) {
                auto& queue = plugin->outputChanges().at(q);
                if (queue.id() == v3_param_id(cutoff))
                    learnedLanded += int(queue.points().size());
                // Each program change reports every value once, the learned one too.
                if (queue.id() == programId)
                    learnedLanded -= int(queue.points().size());
                if (!queue.points().empty())
                    handOff.post(handOff.forController, queue.id(), queue.points().back().value);
            }
            // Paced a little, so the other thread's edits meet every kind of block.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return peakOf(plugin->output(0), frames);
        };
        for (int phase = 0; phase < 60; ++phase) {
            for (int block = 0; block < 24; ++block) {
                const int frames = 64 + int(random() % (maxBlock - 63));
                std::vector<vst3test::MidiMessage> midi;
                if (random() % 3 == 0)
                    midi.push_back(message(random() % frames, 0x90, 40 + random() % 40, 100));
                if (random() % 5 == 0)
                    midi.push_back(message(random() % frames, 0x80, 40 + random() % 40, 0));
                if (random() % 2 == 0) {
                    midi.push_back(message(random() % frames, 0xB0, learnedCc, random() % 128));
                    ++learnedSent;
                }
                if (random() % 4 == 0)
                    midi.push_back(message(random() % frames, 0xB0, 1, random() % 128));
                if (random() % 4 == 0)
                    midi.push_back(message(random() % frames, 0xE0, random() % 128, random() % 128));
                std::sort(midi.begin(), midi.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
                play(frames, midi);
            }
            // A note sounding, another struck, and all notes off a few
            // milliseconds later: a program change may meet any of them.
            play(256, {message(16, 0x90, 60, 100)});
            play(256, {message(16, 0x90, 62, 100), message(96, 0xB0, 123, 0)}, true);
            // The release of both programs the other thread picks is over in two seconds.
            for (int block = 0; block < 200; ++block)
                play(441, {}, true);
            double tail = 0.0;
            for (int block = 0; block < 10; ++block)
                tail = std::max(tail, play(441, {}, true));
            if (tail > 1e-4)
                ++stuckPhases;
        }
        done = true;
    });

    std::mt19937 random(4);
    const v3_param_id edited[] = {parameters::kResonance, parameters::kDcfLfoDepth, parameters::kOsc2Level};
    // What the host last told the controller of each stand-in, or read from it.
    std::map<v3_param_id, double> told;
    for (v3_param_id id : standIns)
        told[id] = methods(controller)->get_parameter_normalised(controller, id);
    while (!done) {
        // Values read again, as hosts do when told that values changed: one
        // the host did not set itself is an edit it hands to the processor.
        for (v3_param_id id : standIns) {
            const double value = methods(controller)->get_parameter_normalised(controller, id);
            if (value != told[id]) {
                told[id] = value;
                handOff.post(handOff.forNextBlock, id, value);
            }
        }
        // The controller hears of what the audio thread sent and what the synth reported.
        for (const auto& value : handOff.take(handOff.forController)) {
            methods(controller)->set_parameter_normalised(controller, value.first, value.second);
            if (told.count(value.first) != 0)
                told[value.first] = value.second;
        }
        // The user's edits: to the controller, and the same edit to the next block.
        const auto edit = [&](v3_param_id id, double value) {
            methods(controller)->set_parameter_normalised(controller, id, value);
            handOff.post(handOff.forNextBlock, id, value);
        };
        const double program = (random() % 2 == 0 ? 0 : 5) / 63.0;
        methods(controller)->set_parameter_normalised(controller, programId, program);
        handOff.postProgram(programId, program);
        edit(edited[random() % 3], (random() % 101) / 100.0);
        for (v3_param_id id : standIns) {
            v3_str_128 text{};
            methods(controller)->get_parameter_string_for_value(
                controller, id, methods(controller)->get_parameter_normalised(controller, id), text);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    audio.join();
    plugin->stop();
    EXPECT_EQ(stuckPhases.load(), 0) << "phases that ended with a note sounding after all-notes-off";
    EXPECT_EQ(learnedLanded, learnedSent);
}
