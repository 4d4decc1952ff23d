// Kestu.lv2 across a host's threads: LV2 lets a host save the state while
// the audio thread runs, and restore it between runs. Under the thread
// sanitizer (label tsan) this shows any unguarded sharing.

#include "Lv2TestHost.h"

#include "lv2/PortLayout.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <atomic>
#include <thread>

using namespace lv2test;

TEST(Lv2Threads, AStateSavedWhileTheAudioThreadPlaysIsWhole)
{
    auto plugin = openLv2(48000, 256);
    plugin->start();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        render::VstEventList events(4);
        for (int block = 0; !stop.load(); ++block) {
            events.clear();
            const std::uint8_t note[] = {0x90, std::uint8_t(36 + block % 48), 100};
            const std::uint8_t change[] = {0xc0, std::uint8_t(block % 64)};
            events.add(block % 256, note, 3);
            if (block % 7 == 0)
                events.add(0, change, 2);
            plugin->setParameter(block % 60, float(block % 100) / 100.0f);
            plugin->processEvents(events.list());
            plugin->process(256);
        }
    });
    DirectState state(*plugin);
    std::size_t size = 0;
    for (int i = 0; i < 200; ++i) {
        std::string type;
        const auto chunk = state.save(lv2port::chunkKey, &type);
        ASSERT_TRUE(chunk.has_value());
        EXPECT_EQ(type, LV2_ATOM__Chunk);
        // Every save is a whole state of the same layout.
        if (size == 0)
            size = chunk->size();
        EXPECT_EQ(chunk->size(), size);
    }
    stop = true;
    audio.join();
    plugin->stop();

    // Taken back between runs, each is a state the synth accepts.
    const auto last = state.save(lv2port::chunkKey);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(state.restore(lv2port::chunkKey, LV2_ATOM__Chunk, last), LV2_STATE_SUCCESS);
}
