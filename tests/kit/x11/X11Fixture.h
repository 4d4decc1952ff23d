#pragma once

// GoogleTest before any X header, whose macros (None,
// Bool) would clash with them.
#include <gtest/gtest.h>

#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/RecordingListener.h"
#include "kit/x11/XvfbServer.h"
#include "kit/x11/X11Window.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace kit::testing {

// A private server, a host with its parent window and the editor's window
// embedded in it, with a listener that records what the window reports.
class X11Fixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    void SetUp() override { start({}, {}); }

    void start(const XvfbServer::Options& serverOptions, const EmbeddingHost::Options& hostOptions)
    {
        if (!XvfbServer::installed())
            GTEST_SKIP() << "Xvfb is not installed; the x11 tests need it (scripts/setup.sh --tests)";
        server = XvfbServer::start(serverOptions);
        ASSERT_TRUE(server) << "Xvfb did not start";
        server->makeDefault();
        host = EmbeddingHost::open(hostOptions);
        ASSERT_TRUE(host) << "no connection to " << server->displayName() << " with XTest";
        window = openSystemWindow(host->parentHandle(), kWidth, kHeight, listener);
        ASSERT_TRUE(window) << "the window did not open";
        ASSERT_TRUE(idleUntil([&] { return listener.count(RecordingListener::Kind::kExposed) > 0; }))
            << "the window was never exposed";
        listener.clear();
    }

    void TearDown() override
    {
        window.reset();
        host.reset();
        server.reset();
    }

    std::uintptr_t windowId() const { return window->systemHandle(); }

    // The host's idle calls until `done`.
    bool idleUntil(const std::function<bool()>& done)
    {
        return EmbeddingHost::pumpUntil([&] { window->processEvents(); }, done);
    }

    // A few idle calls, for checks that something did not happen.
    void idleAWhile()
    {
        for (int i = 0; i < 20; ++i) {
            host->sync();
            window->processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<EmbeddingHost> host;
    RecordingListener listener;
    std::unique_ptr<NativeWindow> window;
};

} // namespace kit::testing
