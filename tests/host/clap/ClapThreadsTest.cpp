// The CLAP plug-in's two threads at once: the edit queue's producers and its
// consumer, and Kestu.clap processing on one thread while the main thread
// saves, loads, reads and idles. Run under ThreadSanitizer (label tsan); a
// functional check elsewhere.

#include "ClapTestHost.h"
#include "clap/HostEditQueue.h"
#include "programs/ParameterTable.h"

#include <clap/ext/params.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Two threads report edits, as the editor and MIDI learn do, while a third
// hands them on: none is lost and each thread's edits keep their order.
TEST(HostEditQueueThreads, EveryEditArrivesInItsThreadsOrder)
{
    constexpr int perProducer = 50000;
    HostEditQueue queue;
    std::atomic<int> running{2};
    auto produce = [&](std::uint32_t producer) {
        for (int i = 0; i < perProducer; ++i)
            while (!queue.push({HostEditQueue::Kind::value, producer, static_cast<float>(i)}))
                std::this_thread::yield();
        running.fetch_sub(1);
    };
    std::thread first(produce, 0u);
    std::thread second(produce, 1u);
    std::vector<float> last{-1.0f, -1.0f};
    int received = 0;
    bool ordered = true;
    auto take = [&](const HostEditQueue::Edit& edit) {
        ordered = ordered && edit.value > last[edit.index];
        last[edit.index] = edit.value;
        ++received;
    };
    HostEditQueue::Edit edit;
    for (;;) {
        if (queue.pop(edit))
            take(edit);
        else if (running.load() == 0)
            break;
    }
    first.join();
    second.join();
    while (queue.pop(edit))
        take(edit);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received, 2 * perProducer);
}

// The host's audio thread plays notes, parameter changes and program changes
// while its main thread saves and loads the state, reads values and texts
// and runs the timer: the synth's own hand-off keeps them apart.
TEST(ClapThreads, ProcessingBesideTheMainThread)
{
    claptest::ClapLibrary library(claptest::builtLibrary(KESTU_CLAP_LIBRARY));
    ASSERT_TRUE(library.ok()) << library.error();
    claptest::HostedPlugin plugin(library);
    ASSERT_NE(plugin.plugin, nullptr);
    ASSERT_TRUE(plugin.activate(48000, 64));
    const std::vector<unsigned char> initial = plugin.save();
    ASSERT_FALSE(initial.empty());

    std::atomic<bool> done{false};
    std::thread audio([&] {
        claptest::EventList events;
        for (int block = 0; block < 3000; ++block) {
            events.clear();
            if (block % 8 == 0)
                events.midi(3, 0x90, static_cast<std::uint8_t>(36 + block % 48), 100);
            if (block % 8 == 5)
                events.midi(60, 0x80, static_cast<std::uint8_t>(36 + (block - 5) % 48), 0);
            if (block % 50 == 7)
                events.midi(10, 0xC0, static_cast<std::uint8_t>(block % 64), 0);
            events.parameter(20, static_cast<clap_id>(block % 60), (block % 10) / 10.0);
            events.midi(30, 0xB0, 1, static_cast<std::uint8_t>(block % 128));
            plugin.process(64, &events);
        }
        done = true;
    });
    const auto* params = plugin.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    int rounds = 0;
    while (!done) {
        const std::vector<unsigned char> state = plugin.save();
        EXPECT_FALSE(state.empty());
        EXPECT_TRUE(plugin.load(rounds % 2 == 0 ? initial : state));
        for (clap_id id = 0; id < parameters::count; ++id) {
            double value = 0.0;
            params->get_value(plugin.plugin, id, &value);
            char text[64];
            params->value_to_text(plugin.plugin, id, value, text, sizeof text);
        }
        plugin.idle();
        ++rounds;
    }
    audio.join();
    EXPECT_GT(rounds, 0);
    EXPECT_TRUE(plugin.load(initial));
    EXPECT_EQ(plugin.save(), initial);
}

} // namespace
