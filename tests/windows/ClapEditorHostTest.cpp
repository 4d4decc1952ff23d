// Kestu.clap's editor in a Win32 host window under wine: the CLAP gui
// extension embeds it at the editor's own size, and it shows the pixels
// Kestu.dll's editor shows. Needs a display (label windows-display).

#include "ClapTestHost.h"
#include "Vst2Reference.h"
#include "windows/WindowPixels.h"

#include <clap/ext/gui.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>
#include <windows.h>

namespace {

constexpr int editorWidth = 633;
constexpr int editorHeight = 480;

// What a window shows, as 0xRRGGBB, rows top to bottom.
std::vector<std::uint32_t> screen(HWND window) { return windowPixels(window, editorWidth, editorHeight); }

// Two of them fit side by side at the top of the 1280x1024 test display,
// clear of what wine may show at its bottom in a fresh prefix.
// Kept for a look when the pictures differ.
void writePicture(const char* path, const std::vector<std::uint32_t>& pixels)
{
    if (std::FILE* file = std::fopen(path, "wb")) {
        std::fprintf(file, "P6\n%d %d\n255\n", editorWidth, editorHeight);
        for (const std::uint32_t p : pixels) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, file);
        }
        std::fclose(file);
    }
}

HWND hostWindow(int x)
{
    return CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, x, 0, editorWidth, editorHeight, nullptr,
                           nullptr, nullptr, nullptr);
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

class ClapEditorHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "the editor needs a display";
        ASSERT_TRUE(library.ok()) << library.error();
        plugin = std::make_unique<claptest::HostedPlugin>(library);
        ASSERT_NE(plugin->plugin, nullptr);
        gui = plugin->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
        host = hostWindow(0);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        plugin.reset();
        if (host != nullptr)
            DestroyWindow(host);
    }

    HWND openEditor()
    {
        EXPECT_TRUE(gui->is_api_supported(plugin->plugin, CLAP_WINDOW_API_WIN32, false));
        EXPECT_FALSE(gui->is_api_supported(plugin->plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_TRUE(gui->create(plugin->plugin, CLAP_WINDOW_API_WIN32, false));
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_WIN32;
        window.win32 = host;
        EXPECT_TRUE(gui->set_parent(plugin->plugin, &window));
        return GetWindow(host, GW_CHILD);
    }

    claptest::ClapLibrary library{claptest::builtLibrary(KESTU_CLAP_LIBRARY)};
    std::unique_ptr<claptest::HostedPlugin> plugin;
    const clap_plugin_gui_t* gui = nullptr;
    HWND host = nullptr;
};

} // namespace

// The two editors are shown one after the other in the same place: wine's
// screen may be no larger than 1024 x 768, too small for both at once.
TEST_F(ClapEditorHostTest, ShowsKestuDllsEditorPixels)
{
    HWND editor = openEditor();
    ASSERT_NE(editor, nullptr);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(gui->get_size(plugin->plugin, &width, &height));
    EXPECT_EQ(width, 633u);
    EXPECT_EQ(height, 480u);

    // The CLAP editor's picture, once the artwork is drawn and holds still.
    std::vector<std::uint32_t> shown;
    bool settled = false;
    for (int round = 0; round < 100 && !settled; ++round) {
        pumpMessages();
        plugin->idle();
        Sleep(20);
        const std::vector<std::uint32_t> now = screen(editor);
        // Two blank windows would match too: the artwork must be there.
        settled = now == shown && std::set<std::uint32_t>(now.begin(), now.end()).size() > 16;
        shown = now;
    }
    ASSERT_TRUE(settled) << "the CLAP editor did not draw its artwork";
    gui->destroy(plugin->plugin);
    ShowWindow(host, SW_HIDE);

    claptest::Vst2Reference vst2(claptest::builtLibrary(KESTU_VST2_LIBRARY));
    ASSERT_TRUE(vst2.ok());
    HWND otherHost = hostWindow(0);
    ASSERT_NE(vst2.dispatch(vst::effEditOpen, 0, 0, otherHost), 0);
    HWND otherEditor = GetWindow(otherHost, GW_CHILD);
    ASSERT_NE(otherEditor, nullptr);
    bool same = false;
    std::size_t differing = 0;
    std::size_t first = 0;
    std::vector<std::uint32_t> expected;
    for (int round = 0; round < 100 && !same; ++round) {
        pumpMessages();
        vst2.dispatch(vst::effEditIdle);
        Sleep(20);
        expected = screen(otherEditor);
        differing = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != expected[i] && differing++ == 0)
                first = i;
        same = differing == 0;
    }
    if (!same) {
        writePicture("clap-editor.ppm", shown);
        writePicture("vst2-editor.ppm", expected);
    }
    EXPECT_TRUE(same) << differing << " pixels differ, the first at " << first % editorWidth << ","
                      << first / editorWidth;
    vst2.dispatch(vst::effEditClose);
    DestroyWindow(otherHost);
}

// Hosts may destroy a plug-in without closing its editor first.
TEST_F(ClapEditorHostTest, DestroyedWithTheEditorOpen)
{
    ASSERT_NE(openEditor(), nullptr);
    pumpMessages();
    plugin->idle();
    plugin.reset();
    pumpMessages();
    EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
}
