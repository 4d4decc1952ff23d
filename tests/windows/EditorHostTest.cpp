// Kestu.dll's editor in a small Win32 host, as a Windows user meets it: the
// host gives it a window, the editor shows the artwork there and takes the
// mouse. Needs a display (scripts/test-windows.sh runs it under Xvfb).

#include "platform/BitmapResources.h"
#include "programs/ParameterTable.h"
#include "vst2/Vst2Abi.h"
#include "windows/WindowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Claims version 2400 and answers 0 to any other request, so the editor has to work without
// further help from the host.
vst::VstIntPtr VST_CALL hostCallback(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float)
{
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

using EntryPoint = vst::AEffect*(VST_CALL*)(vst::HostCallback);

// Builds the path from the folder of the test program, so the current directory does not matter.
// If there is no backslash, npos + 1 wraps to 0 and only the relative path remains.
std::string libraryPath()
{
    char own[2048] = {};
    GetModuleFileNameA(nullptr, own, sizeof own);
    std::string path(own);
    return path.substr(0, path.find_last_of('\\') + 1) + KESTU_LIBRARY_FROM_TEST;
}

class EditorHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "the editor needs a display";
        library = LoadLibraryA(libraryPath().c_str());
        ASSERT_NE(library, nullptr);
        // The detour through void* avoids the compiler's warning about casting between unrelated
        // function types.
        auto entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")));
        ASSERT_NE(entry, nullptr);
        effect = entry(&hostCallback);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->flags & vst::effFlagsHasEditor, 0);
        dispatch(vst::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(vst::effSetBlockSize, 0, 512);

        // The plug-in fills in a pointer to its own rectangle, which is only read here.
        vst::ERect* rect = nullptr;
        dispatch(vst::effEditGetRect, 0, 0, &rect);
        ASSERT_NE(rect, nullptr);
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        // A popup without a border has a client area as large as the window. The extra pixel each
        // way makes room for the whole 633 by 480 artwork, as the editor reports 632 by 479.
        host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 60, 40, width + 1, height + 1, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        ASSERT_NE(dispatch(vst::effEditOpen, 0, 0, host), 0);
        // The editor's window is found as the first child of the host window, which had none
        // before.
        editorWindow = GetWindow(host, GW_CHILD);
        ASSERT_NE(editorWindow, nullptr);
        // Twenty rounds, about 200 milliseconds, give the editor time to paint.
        idle(20);
    }
    void TearDown() override
    {
        if (effect != nullptr) {
            // The editor closes while the effect still exists, and effect is not used after
            // effClose.
            dispatch(vst::effEditClose);
            dispatch(vst::effClose);
        }
        if (host != nullptr)
            DestroyWindow(host);
        // The library goes last, because the code behind the effect and its window lives in it.
        if (library != nullptr)
            FreeLibrary(library);
    }

    vst::VstIntPtr dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // The host's loop: its messages, then the editor's idle, as hosts do.
    void idle(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            MSG message;
            // PeekMessage does not wait, so an empty queue moves on to the editor's idle call.
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            dispatch(vst::effEditIdle);
            Sleep(10);
        }
    }

    // What the editor's window shows, as 0xRRGGBB, rows top to bottom.
    std::vector<std::uint32_t> screen(int w, int h) { return windowPixels(editorWindow, w, h); }

    HMODULE library = nullptr;
    vst::AEffect* effect = nullptr;
    HWND host = nullptr;
    HWND editorWindow = nullptr;
    int width = 0;
    int height = 0;
};

TEST_F(EditorHostTest, OpensInTheHostsWindowAndShowsTheArtwork)
{
    EXPECT_EQ(width, 632);
    EXPECT_EQ(height, 479);
    EXPECT_EQ(GetParent(editorWindow), host);

    const platform::BitmapPixels background = platform::loadBitmapResource(100);
    ASSERT_EQ(background.width, 633);
    ASSERT_EQ(background.height, 480);
    const std::vector<std::uint32_t> shown = screen(background.width, background.height);
    // Controls cover part of the panel; everywhere else the background
    // bitmap shows exactly.
    std::size_t same = 0;
    // Masks the top byte of the artwork too, since screen() has cleared it on its side.
    for (int y = 0; y < background.height; ++y)
        for (int x = 0; x < background.width; ++x)
            same += shown[std::size_t(y) * background.width + x] == (background.at(x, y) & 0xFFFFFF) ? 1 : 0;
    const double share = double(same) / double(shown.size());
    // For a look at it: KESTU_EDITOR_PICTURE=<file.ppm> keeps what was shown.
    if (const char* picture = std::getenv("KESTU_EDITOR_PICTURE")) {
        // Binary mode matters on Windows, where text mode would write an extra byte before each
        // value of 10.
        if (std::FILE* file = std::fopen(picture, "wb")) {
            std::fprintf(file, "P6\n%d %d\n255\n", background.width, background.height);
            for (const std::uint32_t p : shown) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                              static_cast<unsigned char>(p)};
                std::fwrite(rgb, 1, 3, file);
            }
            std::fclose(file);
        }
    }
    // Of 303840 pixels, more than 227880 must match. A share of exactly 1 would mean that no
    // control was drawn.
    EXPECT_GT(share, 0.75) << "of the window shows the background artwork";
    EXPECT_LT(share, 1.0) << "the controls are drawn over it";
}

TEST_F(EditorHostTest, ADragOnAKnobTurnsItsParameter)
{
    // The knob of parameter 24 sits at x 6..48, y 80..116: 200 pixels up
    // cover its whole range.
    constexpr int parameter = parameters::kOsc1LfoPitch;
    const float before = effect->getParameter(effect, parameter);
    const bool raise = before < 0.5f;
    const int distance = 50;
    PostMessageA(editorWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(27, 98));
    idle(3);
    PostMessageA(editorWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(27, raise ? 98 - distance : 98 + distance));
    idle(3);
    PostMessageA(editorWindow, WM_LBUTTONUP, 0, MAKELPARAM(27, raise ? 98 - distance : 98 + distance));
    idle(5);
    const float after = effect->getParameter(effect, parameter);
    EXPECT_NEAR(after, before + (raise ? 0.25f : -0.25f), 0.02f);
}

} // namespace

TEST_F(EditorHostTest, AtTheHostsScaleTheWindowShowsTheArtworkDrawnForIt)
{
    // What a DPI-aware host sends at 150 %, after "supportsViewDpiScaling".
    ASSERT_EQ(dispatch(vst::effCanDo, 0, 0, const_cast<char*>("supportsViewDpiScaling")), 1);
    dispatch(vst::effEditClose);
    constexpr vst::VstInt32 vendor = ('P' << 24) | ('r' << 16) | ('e' << 8) | 'S';
    constexpr vst::VstIntPtr message = ('A' << 24) | ('e' << 16) | ('C' << 8) | 's';
    dispatch(vst::effVendorSpecific, vendor, message, nullptr, 1.5f);
    vst::ERect* rect = nullptr;
    dispatch(vst::effEditGetRect, 0, 0, &rect);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 949);
    EXPECT_EQ(rect->bottom, 719);
    SetWindowPos(host, nullptr, 0, 0, 950, 720, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_NE(dispatch(vst::effEditOpen, 0, 0, host), 0);
    editorWindow = GetWindow(host, GW_CHILD);
    ASSERT_NE(editorWindow, nullptr);
    idle(20);

    const platform::BitmapPixels background = platform::loadScaledBitmapResource(100, 150);
    ASSERT_EQ(background.width, 950);
    ASSERT_EQ(background.height, 720);
    const std::vector<std::uint32_t> shown = screen(background.width, background.height);
    std::size_t same = 0;
    for (int y = 0; y < background.height; ++y)
        for (int x = 0; x < background.width; ++x)
            same += shown[std::size_t(y) * background.width + x] == (background.at(x, y) & 0xFFFFFF) ? 1 : 0;
    EXPECT_GT(double(same) / double(shown.size()), 0.75) << "of the window shows the artwork drawn for 150 %";
}
