// Kestu's editor as the LV2 UI of a running instance, embedded in a parent
// window on a private X server as suil embeds it for Ardour, Qtractor and
// jalv: its window, the values it passes to the host's ports, its gestures.

#include "Lv2TestHost.h"

#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/XvfbServer.h"
#include "lv2/ParameterMapping.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <lilv/lilv.h>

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

// The size a host reads from the UI's window: its normal size hints, as
// suil does, the size it asks for being also the least it takes. {0, 0}
// when the window has none, or when the two differ.
std::pair<int, int> hintedSize(std::uintptr_t window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {0, 0};
    XSizeHints hints{};
    long supplied = 0;
    std::pair<int, int> size{0, 0};
    const long wanted = PBaseSize | PMinSize;
    if (XGetWMNormalHints(display, window, &hints, &supplied) != 0 && (hints.flags & wanted) == wanted &&
        hints.min_width == hints.base_width && hints.min_height == hints.base_height)
        size = {hints.min_width, hints.min_height};
    XCloseDisplay(display);
    return size;
}

// Every port's [minimum, maximum], by port index, as the bundle describes it.
std::vector<std::pair<float, float>> portRanges()
{
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, KESTU_LV2_BUNDLE "/");
    lilv_world_load_bundle(world, bundle);
    LilvNode* uri = lilv_new_uri(world, lv2port::pluginUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    std::vector<std::pair<float, float>> ranges;
    if (plugin != nullptr) {
        const std::uint32_t count = lilv_plugin_get_num_ports(plugin);
        std::vector<float> minimum(count), maximum(count), defaults(count);
        lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
        for (std::uint32_t i = 0; i < count; ++i)
            ranges.emplace_back(minimum[i], maximum[i]);
    }
    lilv_node_free(uri);
    lilv_node_free(bundle);
    lilv_world_free(world);
    return ranges;
}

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
    std::unique_ptr<render::Lv2Host> plugin;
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
    EXPECT_EQ(hintedSize(x->embeddedWindow()), std::make_pair(633, 480));
    // A host that hands over ui:resize (Qtractor reads nothing else) hears the same.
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
    EXPECT_EQ(hintedSize(x->embeddedWindow()), std::make_pair(1266, 960));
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

TEST_F(Lv2UiTest, EveryValueItWritesIsInsideItsPortsRangeAndAgreesWithTheState)
{
    const auto ranges = portRanges();
    ASSERT_EQ(ranges.size(), lv2port::portCount);
    ASSERT_NE(openUi(x->parentHandle()), nullptr);
    idle(ui);
    DirectState state(*plugin);
    auto source = openVst2();
    auto reader = openVst2();
    // A session's state may hold any value in 0..1 (from another format's
    // host, or MIDI learn moving a menu over the controller's whole sweep),
    // while a menu's port only spans its entries.
    for (const float value : {1.0f, 0.0f, 0.004f, 0.01f, 0.015f, 0.02f, 0.3f, 0.5f, 0.97f}) {
        for (int i = 0; i < parameters::count; ++i)
            if (lv2port::hasPort(i))
                source->setParameter(i, value);
        record.entries.clear();
        ASSERT_EQ(state.restore(lv2port::chunkKey, LV2_ATOM__Chunk, chunkOf(*source)), LV2_STATE_SUCCESS);
        for (int round = 0; round < 3; ++round)
            cycle();
        for (const auto& e : record.entries) {
            if (e.kind != HostRecord::Entry::write)
                continue;
            const auto [minimum, maximum] = ranges[e.port];
            EXPECT_TRUE(e.value >= minimum && e.value <= maximum)
                << plugin->controlSymbol(int(e.port - lv2port::firstParameter)) << " written as " << e.value
                << ", outside [" << minimum << ", " << maximum << "], from a state holding " << value;
        }
        // What the host's port holds is what the state says plays.
        const auto saved = state.save(lv2port::chunkKey);
        ASSERT_TRUE(saved.has_value());
        ASSERT_NO_THROW(reader->loadStateBytes(*saved));
        for (int i = 0; i < parameters::count; ++i) {
            if (!lv2port::hasPort(i))
                continue;
            const int slot = int(lv2port::portOf(i) - lv2port::firstParameter);
            EXPECT_EQ(reader->parameter(i), plugin->controlValue(slot)) << plugin->controlSymbol(slot) << " from " << value;
        }
    }
}

// Qtractor takes a value its LV2 UI writes into its port some cycles later,
// and tells the UI of it (port_event) later still; wheel notches come
// faster than that.
TEST_F(Lv2UiTest, FastWheelEditsSurviveAHostThatEchoesThemLate)
{
    ASSERT_NE(openUi(x->parentHandle()), nullptr);
    const std::uintptr_t editor = x->embeddedWindow();
    EmbeddingHost::pumpUntil([&] { idle(ui); }, [] { return false; }, std::chrono::milliseconds(300));
    record.entries.clear();

    struct Echo {
        int portDue;
        int eventDue;
        std::uint32_t port;
        float value;
    };
    std::vector<Echo> echoes;
    std::size_t taken = 0;
    int now = 0;
    auto hostCycle = [&] {
        for (; taken < record.entries.size(); ++taken)
            if (record.entries[taken].kind == HostRecord::Entry::write)
                echoes.push_back({now + 2, now + 4, record.entries[taken].port, record.entries[taken].value});
        for (const Echo& e : echoes)
            if (e.portDue == now)
                plugin->setParameter(int(e.port - lv2port::firstParameter), e.value);
        plugin->process(512);
        for (const Echo& e : echoes)
            if (e.eventDue == now)
                descriptor->port_event(ui, e.port, sizeof(float), 0, &e.value);
        idle(ui);
        ++now;
    };

    DirectState state(*plugin);
    auto reader = openVst2();
    // Cutoff and resonance, as the editor lays them out; the wheel moves
    // cutoff down and resonance up from the first program's values.
    const struct {
        int parameter;
        int x, y;
        unsigned button;
    } knobs[] = {{30, 342, 179, 5}, {31, 394, 179, 4}};
    for (const auto& knob : knobs) {
        const std::uint32_t port = lv2port::portOf(knob.parameter);
        x->movePointer(editor, knob.x, knob.y);
        std::vector<float> notches;
        for (int notch = 0; notch < 5; ++notch) {
            const std::size_t before = record.writesTo(port).size();
            x->clickButton(knob.button);
            for (int wait = 0; wait < 200 && record.writesTo(port).size() == before; ++wait)
                hostCycle();
            ASSERT_GT(record.writesTo(port).size(), before) << "notch " << notch << " reached no port";
            notches.push_back(record.writesTo(port).back().value);
            hostCycle();
        }
        for (int settle = 0; settle < 20; ++settle)
            hostCycle();
        for (std::size_t n = 1; n < notches.size(); ++n)
            EXPECT_NE(notches[n], notches[n - 1]) << "each notch moves the knob";
        const float last = notches.back();
        EXPECT_EQ(record.writesTo(port).back().value, last) << "the UI turned the host back to an older value";
        EXPECT_EQ(plugin->controlValue(int(port - lv2port::firstParameter)), last) << "the host's port";
        const auto saved = state.save(lv2port::chunkKey);
        ASSERT_TRUE(saved.has_value());
        ASSERT_NO_THROW(reader->loadStateBytes(*saved));
        EXPECT_EQ(reader->parameter(knob.parameter), last) << "the saved state";
    }
}
