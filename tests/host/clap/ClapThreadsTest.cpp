// The CLAP plug-in's two threads at once: the edit queue's producers and its
// consumer, and Kestu.clap processing on one thread while the main thread
// saves, loads, reads, edits and idles. Run under ThreadSanitizer (label
// tsan); a functional check elsewhere. The test host fails a test on any
// host call made on a thread its header forbids.

#include "ClapTestHost.h"
#include "clap/HostEditQueue.h"
#include "programs/ParameterTable.h"
#ifdef KESTU_CLAP_THREADS_EDITOR
#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/XvfbServer.h"
#endif

#include <clap/ext/gui.h>
#include <clap/ext/params.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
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

// The editor on a private X server when there is one: the main thread drags
// its knobs and steps its programs while the audio thread plays.
class EditorOnTheMainThread {
public:
    EditorOnTheMainThread(claptest::HostedPlugin& plugin) : plugin(plugin)
    {
#ifdef KESTU_CLAP_THREADS_EDITOR
        using kit::testing::EmbeddingHost;
        using kit::testing::XvfbServer;
        if (!XvfbServer::installed())
            return;
        server = XvfbServer::start();
        if (server == nullptr)
            return;
        server->makeDefault();
        x = EmbeddingHost::open();
        gui = plugin.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        if (x == nullptr || !gui->create(plugin.plugin, CLAP_WINDOW_API_X11, false))
            return;
        clap_window_t parent{};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = x->parent();
        created = true;
        if (gui->set_parent(plugin.plugin, &parent) && gui->show(plugin.plugin))
            window = x->embeddedWindow();
#endif
    }

    ~EditorOnTheMainThread()
    {
#ifdef KESTU_CLAP_THREADS_EDITOR
        if (created)
            gui->destroy(plugin.plugin);
#endif
    }

    bool open() const { return window != 0; }

    // One gesture of a user's: a drag on the cutoff or resonance knob, or
    // now and then the next program; then the host's idle for a moment.
    void touch(int round)
    {
#ifdef KESTU_CLAP_THREADS_EDITOR
        if (window == 0)
            return;
        if (round % 7 == 3) {
            x->movePointer(window, 524, 73);
            x->clickButton(1);
        } else {
            const int cx = round % 2 == 0 ? 342 : 376;
            const int cy = 179;
            x->movePointer(window, cx, cy);
            x->pressButton(1);
            x->movePointer(window, cx, cy - 8 - round % 20);
            x->movePointer(window, cx, cy + round % 13);
            x->releaseButton(1);
        }
        x->sync();
        kit::testing::EmbeddingHost::pumpUntil([&] { plugin.idle(); }, [] { return false; },
                                               std::chrono::milliseconds(5));
#else
        (void)round;
#endif
    }

private:
    claptest::HostedPlugin& plugin;
    std::uintptr_t window = 0;
#ifdef KESTU_CLAP_THREADS_EDITOR
    std::unique_ptr<kit::testing::XvfbServer> server;
    std::unique_ptr<kit::testing::EmbeddingHost> x;
    const clap_plugin_gui_t* gui = nullptr;
    bool created = false;
#endif
};

float peakOf(const claptest::HostedPlugin& plugin, std::uint32_t frames)
{
    float peak = 0.0f;
    for (std::uint32_t i = 0; i < frames; ++i)
        peak = std::max({peak, std::fabs(plugin.left[i]), std::fabs(plugin.right[i])});
    return peak;
}

// A host's two threads, each doing what hosts do. The audio thread plays
// blocks of random sizes (empty ones among them) holding notes in both
// dialects, controllers, pitch bends, program changes and parameter changes
// at random frames; the main thread meanwhile saves and loads the state,
// reads every value and text, idles the plug-in and works its editor. Each
// round ends with all notes off (controller 123) among fresh notes, the main
// thread still busy: a second later nothing may sound.
TEST(ClapThreads, TwoThreadsAsAHostRunsThem)
{
    claptest::ClapLibrary library(claptest::builtLibrary(KESTU_CLAP_LIBRARY));
    ASSERT_TRUE(library.ok()) << library.error();
    claptest::HostedPlugin plugin(library);
    ASSERT_NE(plugin.plugin, nullptr);
    const auto* params = plugin.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    std::vector<clap_param_info_t> infos(params->count(plugin.plugin));
    for (std::uint32_t i = 0; i < infos.size(); ++i)
        ASSERT_TRUE(params->get_info(plugin.plugin, i, &infos[i]));
    const std::vector<unsigned char> initial = plugin.save();
    ASSERT_FALSE(initial.empty());
    EditorOnTheMainThread editor(plugin);

    constexpr std::uint32_t maxFrames = 512;
    constexpr double rate = 48000.0;
    ASSERT_TRUE(plugin.activate(rate, maxFrames));

    constexpr int rounds = 3;
    // Each round: random play while the main thread loads states; then the
    // audio thread asks for the fresh program (which sounds), the main
    // thread loads it and says so, and the ending plays with no more loads.
    enum Phase : int { randomPlay, settleWanted, settled };
    std::atomic<int> phase{randomPlay};
    std::atomic<int> mainRounds{0};
    std::atomic<bool> done{false};
    std::vector<float> soundingPeaks(rounds, 0.0f);
    std::vector<float> tailPeaks(rounds, 1.0f);

    std::thread audio([&] {
        std::mt19937 random(20270104u);
        auto below = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); };
        auto unit = [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(random); };
        claptest::EventList events;
        // Events of a block in frame order, at random frames.
        auto randomBlock = [&](std::uint32_t frames, bool withParameters) {
            std::vector<std::uint32_t> times(below(6));
            for (std::uint32_t& t : times)
                t = frames > 0 ? below(frames) : 0;
            std::sort(times.begin(), times.end());
            events.clear();
            for (std::uint32_t t : times) {
                const auto key = static_cast<std::uint8_t>(36 + below(48));
                switch (below(withParameters ? 9 : 6)) {
                case 0: events.note(CLAP_EVENT_NOTE_ON, t, key, 0.1 + 0.9 * unit(), static_cast<int>(below(16))); break;
                case 1: events.note(CLAP_EVENT_NOTE_OFF, t, key, unit()); break;
                case 2: events.midi(t, static_cast<std::uint8_t>(0x90 | below(16)), key, static_cast<std::uint8_t>(1 + below(127))); break;
                case 3: events.midi(t, 0x80, key, 0); break;
                case 4: events.midi(t, 0xB0, static_cast<std::uint8_t>(1 + below(100)), static_cast<std::uint8_t>(below(128))); break;
                case 5: events.midi(t, 0xE0, static_cast<std::uint8_t>(below(128)), static_cast<std::uint8_t>(below(128))); break;
                case 6: events.midi(t, 0xC0, static_cast<std::uint8_t>(below(64)), 0); break;
                default: {
                    const clap_param_info_t& info = infos[below(static_cast<std::uint32_t>(infos.size()))];
                    events.parameter(t, info.id, info.min_value + (info.max_value - info.min_value) * unit());
                    break;
                }
                }
            }
        };
        auto play = [&](std::uint32_t frames) { return plugin.process(frames, &events) == CLAP_PROCESS_CONTINUE; };
        auto randomFrames = [&] { return below(10) == 0 ? 0u : 1 + below(maxFrames); };

        for (int round = 0; round < rounds; ++round) {
            phase = randomPlay;
            // Long enough for the main thread to go round a few times too.
            const int mainRoundsBefore = mainRounds.load();
            for (int block = 0; block < 1500 || mainRounds.load() < mainRoundsBefore + 8; ++block) {
                const std::uint32_t frames = randomFrames();
                randomBlock(frames, true);
                play(frames);
            }
            phase = settleWanted;
            while (phase.load() != settled) {
                events.clear();
                play(randomFrames());
            }
            // Notes on the fresh program, then all notes off among new ones,
            // then a second and a half of silence asked for.
            std::uint32_t played = 0;
            while (played < rate / 4) {
                const std::uint32_t frames = 1 + below(maxFrames);
                randomBlock(frames, false);
                if (played == 0)
                    events.note(CLAP_EVENT_NOTE_ON, 0, 60, 0.8);
                play(frames);
                soundingPeaks[round] = std::max(soundingPeaks[round], peakOf(plugin, frames));
                played += frames;
            }
            const std::uint32_t frames = 1 + below(maxFrames);
            const std::uint32_t at = below(frames);
            events.clear();
            events.midi(0, 0x90, 64, 100);
            events.midi(at, static_cast<std::uint8_t>(0xB0 | below(16)), 123, 0);
            play(frames);
            played = 0;
            float tail = 0.0f;
            while (played < rate * 1.5) {
                const std::uint32_t f = randomFrames();
                events.clear();
                play(f);
                if (played >= rate)
                    tail = std::max(tail, peakOf(plugin, f));
                played += f;
            }
            tailPeaks[round] = tail;
        }
        done = true;
    });

    std::vector<unsigned char> state;
    while (!done) {
        const int now = phase.load();
        if (now == settleWanted) {
            EXPECT_TRUE(plugin.load(initial));
            phase = settled;
            continue;
        }
        state = plugin.save();
        EXPECT_FALSE(state.empty());
        if (now == randomPlay) {
            EXPECT_TRUE(plugin.load(mainRounds % 2 == 0 ? initial : state));
        }
        for (const clap_param_info_t& info : infos) {
            double value = 0.0;
            EXPECT_TRUE(params->get_value(plugin.plugin, info.id, &value));
            char text[64] = {};
            EXPECT_TRUE(params->value_to_text(plugin.plugin, info.id, value, text, sizeof text));
            double read = 0.0;
            EXPECT_TRUE(params->text_to_value(plugin.plugin, info.id, text, &read)) << text;
        }
        editor.touch(mainRounds);
        plugin.idle();
        ++mainRounds;
    }
    audio.join();

    EXPECT_GT(mainRounds.load(), rounds);
    for (int round = 0; round < rounds; ++round) {
        EXPECT_GT(soundingPeaks[round], 0.01f) << "round " << round << ": the notes before all-notes-off sound";
        EXPECT_LT(tailPeaks[round], 1e-4f) << "round " << round << ": a note still sounds after all-notes-off";
    }
    std::printf("main-thread rounds %d, editor %s, peaks before/after all-notes-off:", mainRounds.load(),
                editor.open() ? "open" : "absent");
    for (int round = 0; round < rounds; ++round)
        std::printf(" %.3g/%.3g", soundingPeaks[round], tailPeaks[round]);
    std::printf("\n");
}

} // namespace
