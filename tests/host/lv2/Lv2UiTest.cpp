// Kestu's editor as the LV2 UI of a running instance, embedded in a parent
// window on a private X server as suil embeds it for Ardour, Qtractor and
// jalv: its window, the values it passes to the host's ports, its gestures.

#include "Lv2TestHost.h"

#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/XvfbServer.h"
#include "lv2/PortLayout.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdlib>
#include <set>

using kit::testing::EmbeddingHost;
using kit::testing::XvfbServer;
using namespace lv2test;

namespace {

// What the UI told its host, in order.
struct HostRecord {
    struct Entry {
        enum Kind { write, touchOn, touchOff } kind;
        std::uint32_t port;
        float value;
    };
    std::vector<Entry> entries;
    int width = 0;
    int height = 0;

    std::vector<Entry> writesTo(std::uint32_t port) const
    {
        std::vector<Entry> found;
        for (const Entry& e : entries)
            if (e.port == port && e.kind == Entry::write)
                found.push_back(e);
        return found;
    }
};

class Lv2UiTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::installed())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh --tests)";
        server = XvfbServer::start();
        ASSERT_NE(server, nullptr);
        server->makeDefault();
        x = EmbeddingHost::open();
        ASSERT_NE(x, nullptr);
        plugin = openLv2();
        plugin->start();
        plugin->process(512);
        // The same loaded library lilv opened, so the UI meets its instance.
        library = dlopen(KESTU_LV2_BUNDLE "/Kestu.so", RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        using Entry = const LV2UI_Descriptor* (*)(uint32_t);
        auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->URI, lv2port::uiUri);
        EXPECT_EQ(entry(1), nullptr);
    }

    void TearDown() override
    {
        closeUi();
        if (library != nullptr)
            dlclose(library);
        plugin.reset();
    }

    // scale: the host's ui:scaleFactor, none when 0.
    LV2UI_Handle openUi(void* parent, float scale = 0.0f)
    {
        parentFeature = {LV2_UI__parent, parent};
        instanceFeature = {LV2_INSTANCE_ACCESS_URI, plugin->handle()};
        resizeFeature = {LV2_UI__resize, &resize};
        touchFeature = {LV2_UI__touch, &touch};
        mapFeature = {LV2_URID__map, &map};
        hostScale = scale;
        options[0] = {LV2_OPTIONS_INSTANCE, 0, plugin->map(LV2_UI__scaleFactor), sizeof(float),
                      plugin->map(LV2_ATOM__Float), &hostScale};
        options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        optionsFeature = {LV2_OPTIONS__options, options};
        const LV2_Feature* features[] = {&parentFeature, &instanceFeature, &resizeFeature, &touchFeature,
                                         &mapFeature, scale > 0.0f ? &optionsFeature : nullptr, nullptr};
        ui = descriptor->instantiate(descriptor, lv2port::pluginUri, KESTU_LV2_BUNDLE "/", &HostRecord_write, &record,
                                     &widget, features);
        if (ui != nullptr) {
            auto* idleInterface =
                static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
            idle = idleInterface != nullptr ? idleInterface->idle : nullptr;
        }
        return ui;
    }

    void closeUi()
    {
        if (ui != nullptr)
            descriptor->cleanup(ui);
        ui = nullptr;
    }

    // The host's part of a cycle: port values into the plug-in, a block, then the UI's idle.
    void cycle()
    {
        for (auto& e : record.entries)
            if (e.kind == HostRecord::Entry::write)
                plugin->setParameter(int(e.port - lv2port::firstParameter), e.value);
        plugin->process(512);
        idle(ui);
    }

    static void HostRecord_write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                                 const void* buffer)
    {
        ASSERT_EQ(size, sizeof(float));
        ASSERT_EQ(format, 0u);
        static_cast<HostRecord*>(controller)->entries.push_back(
            {HostRecord::Entry::write, port, *static_cast<const float*>(buffer)});
    }

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<EmbeddingHost> x;
    std::unique_ptr<render::Lv2Plugin> plugin;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    int (*idle)(LV2UI_Handle) = nullptr;
    HostRecord record;
    LV2UI_Resize resize{&record, [](LV2UI_Feature_Handle h, int w, int hgt) {
                            static_cast<HostRecord*>(h)->width = w;
                            static_cast<HostRecord*>(h)->height = hgt;
                            return 0;
                        }};
    LV2UI_Touch touch{&record, [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                          static_cast<HostRecord*>(h)->entries.push_back(
                              {grabbed ? HostRecord::Entry::touchOn : HostRecord::Entry::touchOff, port, 0.0f});
                      }};
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) {
                         return LV2_URID(static_cast<Lv2UiTest*>(h)->plugin->map(uri));
                     }};
    float hostScale = 0.0f;
    LV2_Options_Option options[2]{};
    LV2_Feature parentFeature{}, instanceFeature{}, resizeFeature{}, touchFeature{}, mapFeature{}, optionsFeature{};
};

} // namespace

TEST_F(Lv2UiTest, OpensInTheHostsParentAtTheEditorsSize)
{
    ASSERT_NE(openUi(x->parentHandle()), nullptr);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(widget), x->embeddedWindow());
    EXPECT_EQ(record.width, 633);
    EXPECT_EQ(record.height, 480);
    // Drawn: the panel is not one colour.
    EmbeddingHost::pumpUntil([&] { idle(ui); }, [] { return false; }, std::chrono::milliseconds(300));
    const auto pixels = x->readPixels(x->embeddedWindow(), {0, 0, 600, 400});
    ASSERT_FALSE(pixels.empty());
    std::set<std::uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_GT(colours.size(), 20u);

    // Closed and opened again, as hosts do when the user closes the window.
    closeUi();
    EXPECT_NE(openUi(x->parentHandle()), nullptr);
}

TEST_F(Lv2UiTest, OpensAtTheHostsScale)
{
    ASSERT_NE(openUi(x->parentHandle(), 2.0f), nullptr);
    EXPECT_EQ(record.width, 1266);
    EXPECT_EQ(record.height, 960);
}

TEST_F(Lv2UiTest, FailsCleanlyWithoutAParentOrADisplay)
{
    EXPECT_EQ(openUi(nullptr), nullptr);
    unsetenv("DISPLAY");
    EXPECT_EQ(openUi(x->parentHandle()), nullptr);
}

TEST_F(Lv2UiTest, PassesOnWhatTheSynthPlaysWhoeverChangedIt)
{
    ASSERT_NE(openUi(x->parentHandle()), nullptr);
    idle(ui);
    record.entries.clear();

    // A MIDI program change played by the synth shows in the host's ports.
    render::VstEventList events(1);
    const std::uint8_t change[] = {0xc0, 40};
    events.add(0, change, 2);
    plugin->processEvents(events.list());
    plugin->process(512);
    idle(ui);
    const float cutoff = plugin->controlValue(int(lv2port::portOf(parameters::kCutoff) - lv2port::firstParameter));
    auto writes = record.writesTo(lv2port::portOf(parameters::kCutoff));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(writes[0].value, cutoff) << "program 40's cutoff differs from the first program's";

    // Once the host's ports hold them, nothing more is written.
    cycle();
    record.entries.clear();
    cycle();
    EXPECT_TRUE(record.entries.empty());
}

TEST_F(Lv2UiTest, NeverTurnsBackAHostChangeTheSynthHasNotPlayedYet)
{
    ASSERT_NE(openUi(x->parentHandle()), nullptr);
    idle(ui);
    record.entries.clear();
    const std::uint32_t port = lv2port::portOf(parameters::kVolume);
    const float louder = 0.9f;
    descriptor->port_event(ui, port, sizeof(float), 0, &louder);
    idle(ui); // the synth still plays the old volume
    EXPECT_TRUE(record.writesTo(port).empty());
    plugin->setParameter(int(port - lv2port::firstParameter), louder);
    plugin->process(512);
    idle(ui);
    EXPECT_TRUE(record.writesTo(port).empty());
}

TEST_F(Lv2UiTest, AClickInTheEditorReachesTheHostsPortInsideAGesture)
{
    ASSERT_NE(openUi(x->parentHandle()), nullptr);
    const std::uintptr_t editor = x->embeddedWindow();
    EmbeddingHost::pumpUntil([&] { idle(ui); }, [] { return false; }, std::chrono::milliseconds(300));
    record.entries.clear();
    // The second oscillator's switch, off in the first program.
    const std::uint32_t port = lv2port::portOf(parameters::kOsc2On);
    x->movePointer(editor, 290, 98);
    x->clickButton(1);
    ASSERT_TRUE(EmbeddingHost::pumpUntil([&] { idle(ui); }, [&] { return !record.writesTo(port).empty(); }));
    EXPECT_EQ(record.writesTo(port).back().value, 1.0f);
    // The host offers touch: the edit sits inside the gesture.
    ASSERT_TRUE(EmbeddingHost::pumpUntil([&] { idle(ui); }, [&] {
        return !record.entries.empty() && record.entries.back().kind == HostRecord::Entry::touchOff;
    }));
    std::vector<HostRecord::Entry::Kind> order;
    for (const auto& e : record.entries)
        if (e.port == port)
            order.push_back(e.kind);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), HostRecord::Entry::touchOn);
    EXPECT_EQ(order[1], HostRecord::Entry::write);
    EXPECT_EQ(order.back(), HostRecord::Entry::touchOff);
}
