// Kestu.vst3 driven from two threads at once, as hosts drive it: the audio
// thread processes blocks with notes, controllers (a learned one among them)
// and parameter changes, while the user-interface thread reads values and
// texts, saves and loads the state and switches programs. Under the thread
// sanitizer any unguarded sharing in the adapter shows as a race; elsewhere
// it checks that nothing breaks.

#include "Vst3TestSupport.h"
#include "programs/ParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
            plugin->queueChange(30, 64, (block % 100) / 100.0);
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
