// Kestu.clap's editor in a host's X window on a private Xvfb: the same
// pixels as the VST 2.x library's editor, idled by the host's timer, edits
// reported as gestures, and a plug-in destroyed with its editor open.

#include "ClapTestHost.h"
#include "Vst2Reference.h"
#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/XvfbServer.h"
#include "programs/ParameterTable.h"
#include "support/PngWriter.h"

#include <clap/ext/gui.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <vector>

using claptest::ClapLibrary;
using claptest::HostedPlugin;
using claptest::Vst2Reference;
using kit::testing::EmbeddingHost;
using kit::testing::XvfbServer;

namespace {

constexpr int editorWidth = 633;
constexpr int editorHeight = 480;
const kit::PixelRect wholeEditor{0, 0, editorWidth, editorHeight};

class ClapEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::installed())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(library.ok()) << library.error();
        // Room for two editors side by side, wholly on the screen, where X
        // lets their pixels be read.
        XvfbServer::Options screen;
        screen.width = 1600;
        server = XvfbServer::start(screen);
        ASSERT_NE(server, nullptr);
        server->makeDefault();
        x = EmbeddingHost::open();
        ASSERT_NE(x, nullptr);
        plugin = std::make_unique<HostedPlugin>(library);
        ASSERT_NE(plugin->plugin, nullptr);
        gui = plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
    }

    void TearDown() override
    {
        if (plugin && plugin->plugin != nullptr && gui != nullptr)
            gui->destroy(plugin->plugin);
        plugin.reset();
        if (x) {
            EXPECT_EQ(EmbeddingHost::errorsSeen(), 0) << "the editor's X errors reached the host";
        }
        x.reset();
        server.reset();
    }

    std::uintptr_t openEditor()
    {
        EXPECT_TRUE(gui->create(plugin->plugin, CLAP_WINDOW_API_X11, false));
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = x->parent();
        EXPECT_TRUE(gui->set_parent(plugin->plugin, &window));
        EXPECT_TRUE(gui->show(plugin->plugin));
        return x->embeddedWindow();
    }

    ClapLibrary library{claptest::builtLibrary(KESTU_CLAP_LIBRARY)};
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<EmbeddingHost> x;
    std::unique_ptr<HostedPlugin> plugin;
    const clap_plugin_gui_t* gui = nullptr;
};

} // namespace

TEST_F(ClapEditorTest, EmbeddedX11AtTheEditorsOwnFixedSize)
{
    const clap_plugin_t* p = plugin->plugin;
    EXPECT_TRUE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_WIN32, false));
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(gui->get_size(p, &width, &height));
    EXPECT_EQ(width, 633u);
    EXPECT_EQ(height, 480u);
    EXPECT_FALSE(gui->can_resize(p));
    std::uint32_t proposedWidth = 800;
    std::uint32_t proposedHeight = 600;
    ASSERT_TRUE(gui->adjust_size(p, &proposedWidth, &proposedHeight));
    EXPECT_EQ(proposedWidth, 633u);
    EXPECT_EQ(proposedHeight, 480u);
    EXPECT_FALSE(gui->set_size(p, 800, 600));
    clap_window_t wrong{};
    wrong.api = CLAP_WINDOW_API_WIN32;
    EXPECT_FALSE(gui->set_parent(p, &wrong));
}

// The host's scale reaches the editor: the size asked for follows it.
TEST_F(ClapEditorTest, TheHostsScaleSizesTheEditor)
{
    const clap_plugin_t* p = plugin->plugin;
    EXPECT_FALSE(gui->set_scale(p, 2.0)) << "no editor before create";
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    struct Case {
        double scale;
        std::uint32_t width, height;
    };
    for (const Case& c : {Case{2.0, 1266, 960}, Case{1.5, 950, 720}, Case{1.0, 633, 480}}) {
        SCOPED_TRACE(c.scale);
        ASSERT_TRUE(gui->set_scale(p, c.scale));
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        ASSERT_TRUE(gui->get_size(p, &width, &height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    EXPECT_FALSE(gui->set_scale(p, 0.0));
}

// A scale from the host while the editor is open: the editor asks the host
// for its new size at once, and its window in the host's has that size.
TEST_F(ClapEditorTest, AScaleChangedWhileOpenAsksTheHostForTheNewSize)
{
    const clap_plugin_t* p = plugin->plugin;
    ASSERT_NE(openEditor(), 0u);
    ASSERT_TRUE(gui->set_scale(p, 2.0));
    ASSERT_TRUE(EmbeddingHost::pumpUntil([&] { plugin->idle(); }, [&] {
        const std::uintptr_t window = x->embeddedWindow();
        return !plugin->resizeRequests.empty() && window != 0 && x->sizeOf(window) == std::make_pair(1266, 960);
    })) << plugin->resizeRequests.size() << " requests";
    ASSERT_EQ(plugin->resizeRequests.size(), 1u);
    EXPECT_EQ(plugin->resizeRequests[0].width, 1266u);
    EXPECT_EQ(plugin->resizeRequests[0].height, 960u);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(gui->get_size(p, &width, &height));
    EXPECT_EQ(width, 1266u);
    EXPECT_EQ(height, 960u);
    EXPECT_TRUE(gui->set_size(p, width, height)) << "a host confirming the size asked for";
}

// The host's timer runs the editor: it draws, once idled, exactly what the
// VST 2.x library's editor draws for the same program.
TEST_F(ClapEditorTest, ShowsTheVst2EditorsPixels)
{
    const std::uintptr_t clapWindow = openEditor();
    ASSERT_NE(clapWindow, 0u);
    auto secondParent = EmbeddingHost::open({740, 30, 700, 520, 0});
    ASSERT_NE(secondParent, nullptr);
    Vst2Reference vst2(claptest::builtLibrary(KESTU_VST2_LIBRARY));
    ASSERT_TRUE(vst2.ok());
    ASSERT_EQ(vst2.dispatch(vst::effEditOpen, 0, 0, secondParent->parentHandle()), 1);
    const std::uintptr_t vst2Window = secondParent->embeddedWindow();
    ASSERT_NE(vst2Window, 0u);

    std::vector<std::uint32_t> expected;
    std::vector<std::uint32_t> actual;
    kit::testing::PixelDifference difference;
    const bool same = EmbeddingHost::pumpUntil(
        [&] {
            plugin->idle();
            vst2.dispatch(vst::effEditIdle);
        },
        [&] {
            expected = secondParent->readPixels(vst2Window, wholeEditor);
            actual = x->readPixels(clapWindow, wholeEditor);
            if (expected.size() != actual.size() || expected.empty())
                return false;
            const kit::PixelView view{expected.data(), editorWidth, editorHeight, editorWidth};
            difference = kit::testing::comparePixels(view, wholeEditor, actual);
            // A blank window would match a blank window: wait for the artwork.
            return difference.count == 0 && std::set<std::uint32_t>(actual.begin(), actual.end()).size() > 16;
        });
    testsupport::writePng(KESTU_SCREENSHOT_DIR "/clap-editor.png", actual.data(), editorWidth, editorHeight,
                          editorWidth);
    EXPECT_TRUE(same) << difference.count << " pixels differ, the first at " << difference.firstX << ","
                      << difference.firstY;
    vst2.dispatch(vst::effEditClose);
}

// A drag on the cutoff knob reaches the host as a gesture: begin, values,
// end, for that parameter, in order, with the value the plug-in now holds.
TEST_F(ClapEditorTest, AnEditReachesTheHostAsAGesture)
{
    const std::uintptr_t window = openEditor();
    ASSERT_NE(window, 0u);
    EmbeddingHost::pumpUntil([&] { plugin->idle(); }, [] { return false; }, std::chrono::milliseconds(300));
    const double before = plugin->value(parameters::kCutoff);
    const int cx = (321 + 363) / 2;
    const int cy = (161 + 197) / 2;
    x->movePointer(window, cx, cy);
    x->pressButton(1);
    x->movePointer(window, cx, cy - 20);
    x->movePointer(window, cx, cy - 40);
    x->releaseButton(1);
    x->sync();
    const bool ended = EmbeddingHost::pumpUntil([&] { plugin->idle(); }, [&] {
        plugin->flush();
        return !plugin->output.empty() && plugin->output.back().type == CLAP_EVENT_PARAM_GESTURE_END;
    });
    ASSERT_TRUE(ended) << plugin->output.size() << " events";
    EXPECT_GT(plugin->flushRequests, 0) << "an inactive plug-in asks for a flush";
    const auto& events = plugin->output;
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    for (std::size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE);
    for (const auto& event : events)
        EXPECT_EQ(event.id, static_cast<clap_id>(parameters::kCutoff));
    EXPECT_GT(plugin->value(parameters::kCutoff), before);
    EXPECT_DOUBLE_EQ(events[events.size() - 2].value, plugin->value(parameters::kCutoff));
}

// Hosts may destroy a plug-in without closing its editor first.
TEST_F(ClapEditorTest, DestroyedWithTheEditorOpen)
{
    ASSERT_NE(openEditor(), 0u);
    plugin->idle();
    plugin.reset();
    x->sync();
    EXPECT_EQ(x->embeddedWindow(), 0u) << "the editor's window must go with the plug-in";
}
