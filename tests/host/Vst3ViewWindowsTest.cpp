// Kestu.vst3's editor view in a Win32 host window (under wine and Xvfb): its
// idle runs from its own timer on the host's window, with nothing but the
// host's message loop, and it shows what the VST 2.x editor shows.

#include "Vst3TestSupport.h"
#include "windows/WindowPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include <windows.h>

namespace {

template <class T>
T* methods(T** object)
{
    return v3_cpp_obj(object);
}

// The host's message loop only: no idle calls of any kind.
void pump(int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 10) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

// Both hosts' windows fit on the screen, or the hidden part reads back black.
HWND hostWindow(int y)
{
    return CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, y, 640, 490, nullptr, nullptr, nullptr,
                           nullptr);
}

std::vector<std::uint32_t> screen(HWND window, int w, int h) { return windowPixels(window, w, h); }

} // namespace

TEST(Vst3ViewWindows, ShowsTheVst2EditorsPixelsFromItsOwnTimer)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "the editor needs a display";
    auto plugin = vst3test::openBundle();
    v3_edit_controller** controller = plugin->controller();
    v3_plugin_view** view = methods(controller)->create_view(controller, "editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(methods(view)->is_platform_type_supported(view, "HWND"), V3_OK);
    v3_view_rect rect{};
    ASSERT_EQ(methods(view)->get_size(view, &rect), V3_OK);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    vst3test::Vst2Reference reference(44100.0, 512);
    HWND vst2Host = hostWindow(500);
    ASSERT_NE(reference.dispatch(vst::effEditOpen, 0, 0, vst2Host), 0);
    for (int i = 0; i < 60; ++i) {
        pump(10);
        reference.dispatch(vst::effEditIdle);
    }
    const std::vector<std::uint32_t> expected = screen(GetWindow(vst2Host, GW_CHILD), width, height);
    reference.dispatch(vst::effEditClose);
    DestroyWindow(vst2Host);

    HWND host = hostWindow(0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first attach" : "attached again");
        ASSERT_EQ(methods(view)->attached(view, host, "HWND"), V3_OK);
        pump(800);
        HWND editor = GetWindow(host, GW_CHILD);
        ASSERT_NE(editor, nullptr);
        const std::vector<std::uint32_t> shown = screen(editor, width, height);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i)
            differing += shown[i] != expected[i];
        EXPECT_EQ(differing, 0u);
        ASSERT_EQ(methods(view)->removed(view), V3_OK);
        pump(50); // no timer of the removed view may fire
        EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
    }
    EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
    DestroyWindow(host);
}
