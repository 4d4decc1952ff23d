// The editor at its larger scales in real X windows: the server shows what
// the headless frame draws at the same scale, and a desktop whose X
// resources say Xft.dpi 192 gets the editor at 200 %.

// GoogleTest and the kit's names before any X header (see EmbeddingHost.h).
#include <gtest/gtest.h>

#include "support/AttachedEditor.h"
#include "editor/ControlLayout.h"
#include "editor/Editor.h"
#include "kit/Frame.h"
#include "kit/headless/HeadlessWindow.h"
#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/XvfbServer.h"
#include "vst2/kestu.h"
#include "support/ConfigHome.h"
#include "support/EnvironmentVariable.h"
#include "support/FakeHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <memory>

namespace {

using kit::testing::EmbeddingHost;
using kit::testing::XvfbServer;

class EditorScaleX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::installed())
            GTEST_SKIP() << "Xvfb is not installed; the x11 tests need it (scripts/setup.sh --tests)";
        XvfbServer::Options screen;
        screen.width = 2000; // room for the editor at 300 %
        screen.height = 1536;
        server = XvfbServer::start(screen);
        ASSERT_TRUE(server) << "Xvfb did not start";
        server->makeDefault();
        EmbeddingHost::Options parent;
        parent.x = 0;
        parent.y = 0;
        parent.width = 1950;
        parent.height = 1500;
        x = EmbeddingHost::open(parent);
        ASSERT_TRUE(x) << "no connection to " << server->displayName() << " with XTest";
        kit::setWindowFactory(nullptr); // the system's windows and desktop
        kit::setDesktopScaleProbe(nullptr);
        plugin = std::make_unique<kestu>(&FakeHost::callback);
        editor = attachTestEditor(*plugin);
    }

    void TearDown() override
    {
        if (plugin)
            editor->close();
        plugin.reset();
        if (x) {
            EXPECT_EQ(EmbeddingHost::errorsSeen(), 0) << "the editor's X errors reached the host";
        }
        x.reset();
        server.reset();
    }

    void idle() { editor->idle(); }

    // What the same editor draws at `scale` without a window system.
    std::vector<std::uint32_t> headlessPicture(kit::Scale scale)
    {
        std::vector<std::uint32_t> picture;
        {
            FakeHost otherHost;
            kestu other(&FakeHost::callback);
            auto* otherEditor = attachTestEditor(other);
            otherEditor->setScale(scale.factor());
            kit::headless::install();
            static int parent;
            otherEditor->open(&parent);
            otherEditor->idle();
            picture = kit::headless::lastWindow()->picture();
            otherEditor->close();
            kit::setWindowFactory(nullptr);
            kit::setDesktopScaleProbe(nullptr);
        }
        FakeHost::current() = &host;
        return picture;
    }

    // Waits until the server shows what the headless frame draws at `scale`.
    void expectShowsSameAsHeadless(kit::Scale scale)
    {
        const int width = scale.toDevice(layout::backgroundWidth);
        const int height = scale.toDevice(layout::backgroundHeight);
        const std::vector<std::uint32_t> expected = headlessPicture(scale);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(width) * height);
        const std::uintptr_t window = x->embeddedWindow();
        ASSERT_NE(window, 0u);
        const kit::PixelView view{expected.data(), width, height, width};
        const kit::PixelRect whole{0, 0, width, height};
        kit::testing::PixelDifference difference;
        const bool same = EmbeddingHost::pumpUntil([&] { idle(); }, [&] {
            difference = kit::testing::comparePixels(view, whole, x->readPixels(window, whole));
            return difference.count == 0;
        });
        EXPECT_TRUE(same) << difference.count << " pixels differ, the first at " << difference.firstX << ","
                          << difference.firstY << ": " << std::hex << difference.actual << " instead of "
                          << difference.expected;
    }

    FakeHost host;
    ScopedConfigHome configHome;
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<EmbeddingHost> x;
    std::unique_ptr<kestu> plugin;
    Editor* editor = nullptr;
};

} // namespace

TEST_F(EditorScaleX11Test, AtEveryScaleTheServerShowsWhatTheFrameDraws)
{
    for (int percent : kit::Scale::percents) {
        SCOPED_TRACE(testing::Message() << percent << " %");
        const kit::Scale scale = kit::Scale::ofPercent(percent);
        editor->setScale(scale.factor());
        ASSERT_TRUE(editor->open(x->parentHandle()));
        expectShowsSameAsHeadless(scale);
        editor->close();
    }
}

TEST_F(EditorScaleX11Test, XftDpi192GivesTwoHundredPercent)
{
    // Nothing in the environment speaks first.
    ScopedEnvironmentVariable gdk("GDK_SCALE", nullptr);
    ScopedEnvironmentVariable qt("QT_SCALE_FACTOR", nullptr);
    EXPECT_FLOAT_EQ(kit::systemDesktopScale(nullptr), 1.0f);

    // What xrdb -merge leaves on the root window.
    const char resources[] = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";
    Display* display = x->display();
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), static_cast<int>(std::strlen(resources)));
    XSync(display, False);
    EXPECT_FLOAT_EQ(kit::systemDesktopScale(nullptr), 2.0f);

    ASSERT_TRUE(editor->open(x->parentHandle()));
    EXPECT_EQ(editor->getFrame()->scale().percent(), 200);
    expectShowsSameAsHeadless(kit::Scale::ofPercent(200));

    // GDK_SCALE, where set, is the user's word for the desktop's programs.
    editor->close();
    ScopedEnvironmentVariable explicitScale("GDK_SCALE", "3");
    EXPECT_FLOAT_EQ(kit::systemDesktopScale(nullptr), 3.0f);
}
