// Kestu.lv2 across a host's threads: LV2 lets a host save the state while
// the audio thread runs, and restore it between runs; its editor runs on the
// user-interface thread beside the audio. Under the thread sanitizer (label
// tsan) this shows any unguarded sharing.

#include "Lv2TestHost.h"

#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/XvfbServer.h"
#include "lv2/ParameterMapping.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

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

namespace {

// A host's two threads around one Kestu.lv2 and its editor. The audio thread
// runs blocks of random sizes with notes, controllers, program changes and
// automated ports; the user-interface thread opens the editor while the
// audio runs, turns its knobs with the wheel, saves the state, restores it
// between runs, and closes and opens the editor again. What the UI writes
// reaches the ports at the audio thread's next block, and what the host's
// automation moves reaches the UI as port events, as hosts pass them.
class TwoThreadHost {
public:
    explicit TwoThreadHost(render::Lv2Host& plugin) : plugin(plugin) {}

    // User-interface thread.
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        auto* self = static_cast<TwoThreadHost*>(controller);
        if (size != sizeof(float) || format != 0)
            return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->toPorts.push_back({port, *static_cast<const float*>(buffer)});
    }
    std::vector<std::pair<std::uint32_t, float>> takePortEvents()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(toUi, {});
    }

    // Audio thread: the UI's values into the ports, then the host's own automation.
    void beforeBlock(std::mt19937& random)
    {
        deliverUiWrites();
        if (random() % 8 == 0) {
            const int parameter = int(random() % parameters::count);
            if (lv2port::hasPort(parameter)) {
                const std::uint32_t port = lv2port::portOf(parameter);
                const float value = std::min(float(random() % 101) / 100.0f, lv2port::portMaximum(parameter));
                plugin.setParameter(int(port - lv2port::firstParameter), value);
                std::lock_guard<std::mutex> lock(mutex);
                toUi.push_back({port, value});
            }
        }
    }

    void deliverUiWrites()
    {
        std::vector<std::pair<std::uint32_t, float>> writes;
        {
            std::lock_guard<std::mutex> lock(mutex);
            writes = std::exchange(toPorts, {});
        }
        for (const auto& [port, value] : writes)
            plugin.setParameter(int(port - lv2port::firstParameter), value);
    }

private:
    render::Lv2Host& plugin;
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, float>> toPorts;
    std::vector<std::pair<std::uint32_t, float>> toUi;
};

// Kestu's editor as the LV2 UI of `plugin`, in `parent`.
class EditorUi {
public:
    EditorUi(render::Lv2Host& plugin, void* parent, TwoThreadHost& host)
    {
        void* library = dlopen(KESTU_LV2_BUNDLE "/Kestu.so", RTLD_NOW | RTLD_NOLOAD);
        auto entry = library != nullptr
                         ? reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2ui_descriptor"))
                         : nullptr;
        descriptor = entry != nullptr ? entry(0) : nullptr;
        if (library != nullptr)
            dlclose(library); // lilv holds it open
        if (descriptor == nullptr)
            return;
        parentFeature = {LV2_UI__parent, parent};
        instanceFeature = {LV2_INSTANCE_ACCESS_URI, plugin.handle()};
        const LV2_Feature* features[] = {&parentFeature, &instanceFeature, nullptr};
        handle = descriptor->instantiate(descriptor, lv2port::pluginUri, KESTU_LV2_BUNDLE "/", &TwoThreadHost::write,
                                         &host, &widget, features);
        const auto* idleInterface =
            static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        idleCall = idleInterface != nullptr ? idleInterface->idle : nullptr;
    }
    ~EditorUi()
    {
        if (handle != nullptr)
            descriptor->cleanup(handle);
    }
    EditorUi(const EditorUi&) = delete;
    EditorUi& operator=(const EditorUi&) = delete;

    bool open() const { return handle != nullptr && idleCall != nullptr; }
    std::uintptr_t window() const { return reinterpret_cast<std::uintptr_t>(widget); }
    void idle() { idleCall(handle); }
    void portEvent(std::uint32_t port, float value) { descriptor->port_event(handle, port, sizeof value, 0, &value); }

private:
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    int (*idleCall)(LV2UI_Handle) = nullptr;
    LV2_Feature parentFeature{}, instanceFeature{};
};

float peakOf(const render::Lv2Host& plugin, int frames)
{
    float peak = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < frames; ++i)
            peak = std::max(peak, std::fabs(plugin.output(channel)[i]));
    return peak;
}

} // namespace

TEST(Lv2Threads, TheEditorStateAndAudioShareTheInstanceSafelyAndAllNotesOffSilences)
{
    if (!kit::testing::XvfbServer::installed())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh --tests)";
    auto server = kit::testing::XvfbServer::start();
    ASSERT_NE(server, nullptr);
    server->makeDefault();
    auto x = kit::testing::EmbeddingHost::open();
    ASSERT_NE(x, nullptr);

    constexpr int maximumBlock = 512;
    auto plugin = openLv2(48000, maximumBlock);
    TwoThreadHost host(*plugin);
    plugin->start();
    std::atomic<bool> stop{false};
    std::atomic<bool> pauseRequested{false};
    std::atomic<bool> paused{false};
    std::thread audio([&] {
        std::mt19937 random(20270104);
        render::VstEventList events(8);
        for (int block = 0; !stop.load(); ++block) {
            if (pauseRequested.load()) {
                paused = true;
                while (pauseRequested.load())
                    std::this_thread::yield();
                paused = false;
            }
            host.beforeBlock(random);
            const int frames = 1 + int(random() % maximumBlock);
            events.clear();
            const std::uint8_t on[] = {0x90, std::uint8_t(36 + random() % 48), std::uint8_t(1 + random() % 127)};
            const std::uint8_t off[] = {0x80, on[1], 0};
            events.add(int(random() % std::uint32_t(frames)), on, 3);
            if (random() % 2 == 0)
                events.add(frames - 1, off, 3);
            if (random() % 5 == 0) {
                const std::uint8_t wheel[] = {0xb0, 1, std::uint8_t(random() % 128)};
                events.add(0, wheel, 3);
            }
            if (random() % 40 == 0) {
                const std::uint8_t change[] = {0xc0, std::uint8_t(random() % 64)};
                events.add(0, change, 2);
            }
            plugin->processEvents(events.list());
            plugin->process(frames);
        }
    });

    DirectState state(*plugin);
    std::mt19937 random(7);
    for (int opening = 0; opening < 3; ++opening) {
        // Opened while the audio thread plays, as a user opens it.
        EditorUi ui(*plugin, x->parentHandle(), host);
        ASSERT_TRUE(ui.open());
        for (int step = 0; step < 60; ++step) {
            // Cutoff, resonance, volume and the filter's envelope depth under the wheel.
            static const int knobs[][2] = {{342, 179}, {394, 179}, {592, 179}, {238, 231}};
            const auto& knob = knobs[random() % 4];
            x->movePointer(ui.window(), knob[0], knob[1]);
            x->clickButton(random() % 2 == 0 ? 4 : 5);
            for (const auto& [port, value] : host.takePortEvents())
                ui.portEvent(port, value);
            ui.idle();
            if (step % 10 == 0) {
                ASSERT_TRUE(state.save(lv2port::chunkKey).has_value());
            }
            if (step % 20 == 19) {
                // Restored between runs, as LV2 asks.
                const auto saved = state.save(lv2port::chunkKey);
                pauseRequested = true;
                while (!paused.load())
                    std::this_thread::yield();
                EXPECT_EQ(state.restore(lv2port::chunkKey, LV2_ATOM__Chunk, saved), LV2_STATE_SUCCESS);
                pauseRequested = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    stop = true;
    audio.join();
    // What the UI wrote last reaches the ports, as it would at the next block.
    host.deliverUiWrites();
    plugin->process(maximumBlock);

    // The factory bank again, so the note below is heard whatever the edits
    // did; the ports the host sets after it are played.
    ASSERT_EQ(state.restore(lv2port::chunkKey, LV2_ATOM__Chunk, chunkOf(*openVst2())), LV2_STATE_SUCCESS);
    plugin->process(maximumBlock);
    // All notes off, then nothing sounds once the shortest release is over.
    for (const int release : {parameters::kDcfRelease, parameters::kRelease})
        plugin->setParameter(int(lv2port::portOf(release) - lv2port::firstParameter), 0.0f);
    render::VstEventList events(1);
    const std::uint8_t held[] = {0x90, 60, 100};
    events.add(0, held, 3);
    plugin->processEvents(events.list());
    for (int block = 0; block < 8; ++block)
        plugin->process(maximumBlock);
    ASSERT_GT(peakOf(*plugin, maximumBlock), 0.0f) << "a held note sounds";
    events.clear();
    const std::uint8_t allNotesOff[] = {0xb0, 123, 0};
    events.add(0, allNotesOff, 3);
    plugin->processEvents(events.list());
    plugin->process(maximumBlock);
    float peak = 0.0f;
    for (int block = 0; block < 48000 / maximumBlock; ++block) {
        plugin->process(maximumBlock);
        if (block >= 24000 / maximumBlock)
            peak = std::max(peak, peakOf(*plugin, maximumBlock));
    }
    EXPECT_EQ(peak, 0.0f) << "a note still sounds half a second after all notes off";
    plugin->stop();
}
