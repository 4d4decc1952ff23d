// The editor's window where the display or the host's parent is missing or
// goes away: no window then, and never the host's process taken down.
#include "X11Fixture.h"

#include <cstdlib>

namespace kit::testing {
namespace {

std::unique_ptr<NativeWindow> openOver(void* parent, WindowListener& listener)
{
    return openSystemWindow(parent, 100, 80, listener);
}

void* handleOf(Window window)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
}

TEST(X11WithoutServer, NoDisplayMeansNoWindow)
{
    RecordingListener listener;
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";

    unsetenv("DISPLAY");
    EXPECT_EQ(openOver(handleOf(0x200001), listener), nullptr);
    // A display nobody serves refuses the connection.
    setenv("DISPLAY", ":4711", 1);
    EXPECT_EQ(openOver(handleOf(0x200001), listener), nullptr);

    if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST(X11WithoutTrueColour, AServerWithoutA24BitVisualGivesNoWindow)
{
    if (!XvfbServer::installed())
        GTEST_SKIP() << "Xvfb is not installed; the x11 tests need it (scripts/setup.sh --tests)";
    const auto server = XvfbServer::start({640, 480, 16, true});
    ASSERT_TRUE(server);
    server->makeDefault();
    const auto host = EmbeddingHost::open();
    ASSERT_TRUE(host);
    RecordingListener listener;
    EXPECT_EQ(openOver(host->parentHandle(), listener), nullptr);
    EXPECT_EQ(EmbeddingHost::errorsSeen(), 0);
}

class X11ParentTest : public X11Fixture {};

TEST_F(X11ParentTest, ABogusParentGivesNoWindowAndTheHostSeesNoError)
{
    // An id that named a window a moment ago, and ids that never did.
    const Window gone = XCreateSimpleWindow(host->display(), host->parent(), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(host->display(), gone);
    host->sync();
    for (const Window bogus : {gone, Window{0x7fffffff}, Window{1}}) {
        RecordingListener other;
        EXPECT_EQ(openOver(handleOf(bogus), other), nullptr) << "parent 0x" << std::hex << bogus;
    }
    EXPECT_EQ(openOver(nullptr, listener), nullptr);
    EXPECT_EQ(openSystemWindow(host->parentHandle(), 0, 10, listener), nullptr);

    EXPECT_EQ(EmbeddingHost::errorsSeen(), 0);
    // The host's error handler is the one in place again.
    XErrorHandler current = XSetErrorHandler(nullptr);
    XSetErrorHandler(current);
    XErrorEvent probe = {};
    probe.display = host->display();
    current(host->display(), &probe);
    EXPECT_EQ(EmbeddingHost::errorsSeen(), 1);
}

TEST_F(X11ParentTest, AParentTheHostSendsAMomentLaterIsWaitedFor)
{
    // The host makes its parent on a connection that another of its
    // threads flushes, just after it asked for the editor.
    Display* display = host->display();
    const Window late = XCreateSimpleWindow(display, host->parent(), 300, 200, 120, 90, 0, 0, 0);
    std::thread flusher([display] {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        XFlush(display);
    });
    RecordingListener other;
    const auto embedded = openOver(handleOf(late), other);
    flusher.join();
    EXPECT_NE(embedded, nullptr);
    EXPECT_EQ(EmbeddingHost::errorsSeen(), 0);
}

TEST_F(X11ParentTest, TheHostsOwnErrorsStillReachItsHandlerWhileTheEditorWorks)
{
    // The host's error arrives while the editor's trap is set: it is passed
    // on, not swallowed.
    XDestroyWindow(host->display(), 0x7ffffffe);
    XFlush(host->display());
    for (int i = 0; i < 20 && EmbeddingHost::errorsSeen() == 0; ++i) {
        window->processEvents();
        host->sync();
    }
    EXPECT_EQ(EmbeddingHost::errorsSeen(), 1);
}

TEST_F(X11ParentTest, AParentTheHostDestroyedFirstCostsNothing)
{
    XDestroyWindow(host->display(), host->parent());
    host->sync();
    std::vector<std::uint32_t> pixels(kWidth * kHeight, 0x123456);
    window->processEvents();
    window->show({pixels.data(), kWidth, kHeight, kWidth}, {0, 0, kWidth, kHeight});
    window->captureMouse(true);
    window->takeKeyboardFocus();
    RecordingListener popupListener;
    auto popup = window->openPopup(1, 1, 10, 10, popupListener);
    popup.reset();
    window->captureMouse(false);
    window.reset();
    EXPECT_EQ(EmbeddingHost::errorsSeen(), 0);
}

TEST_F(X11ParentTest, AServerThatGoesAwayDoesNotEndTheProcess)
{
    // The host's connection goes first, as a host closing its window would.
    host.reset();
    server->stop();
    std::vector<std::uint32_t> pixels(kWidth * kHeight, 0x123456);
    window->processEvents();
    window->show({pixels.data(), kWidth, kHeight, kWidth}, {0, 0, kWidth, kHeight});
    window->processEvents();
    RecordingListener popupListener;
    EXPECT_EQ(window->openPopup(1, 1, 10, 10, popupListener), nullptr);
    window.reset();
    SUCCEED() << "still running";
}

} // namespace
} // namespace kit::testing
