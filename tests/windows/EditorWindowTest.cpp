// The kit's Windows backend in a small Win32 host: the editor's child window
// in the host's window shows the kit's pixels, and the window system's mouse,
// wheel, keys, drops and paints reach the listener. Needs a display
// (scripts/test-windows.sh runs it under Xvfb).

#include "kit/NativeWindow.h"
#include "kit/win32/ShellShortcut.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

using testsupport::TempFolder;

// Drives the kit's native window inside a plain host window and compares what comes out with what
// went in: posted Win32 messages against a text log, and shown pixels against the screen. The host
// window is shared by the suite, while each test gets its own editor, listener and picture. Input
// travels in two steps: a message is queued for the child window, then processEvents() hands it to
// the listener as a call that is logged as one line. A test therefore clears the log, posts, calls
// processEvents() and only then compares.
struct RecordingListener : kit::WindowListener {
    std::vector<std::string> events;
    std::vector<std::string> dropped;
    kit::PixelRect lastExposed;

    // Writes one line as "what x,y number", such as "drop 40,30 2". The last number is the button
    // and modifier state for mouse calls but the count of paths for a drop.
    void add(const char* what, int x, int y, unsigned state)
    {
        events.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                         std::to_string(state));
    }
    void mouseDown(int x, int y, unsigned state) override { add("down", x, y, state); }
    void mouseUp(int x, int y, unsigned state) override { add("up", x, y, state); }
    void mouseMoved(int x, int y, unsigned state) override { add("move", x, y, state); }
    void wheel(int x, int y, float distance, unsigned state) override
    {
        // The distance is scaled by ten and cut to a whole number so the text has no float
        // formatting: 1.0 becomes "wheel 10" and -0.5 becomes "wheel -5".
        add(("wheel " + std::to_string(int(distance * 10))).c_str(), x, y, state);
    }
    bool keyDown(const kit::KeyEvent& key) override
    {
        // The character is written only for kCharacter; other keys get "-", so a comparison does
        // not depend on what their character field holds.
        events.push_back("key " + std::to_string(int(key.key)) + " " +
                         (key.key == kit::Key::kCharacter ? std::string(1, key.character) : std::string("-")));
        return true;
    }
    void filesDropped(int x, int y, const std::vector<std::string>& paths) override
    {
        add("drop", x, y, unsigned(paths.size()));
        // The log line carries only the count, so the paths themselves are kept here for tests
        // that compare them.
        dropped = paths;
    }
    void exposed(const kit::PixelRect& area) override
    {
        events.push_back("exposed");
        lastExposed = area;
    }
    void focusLost() override { events.push_back("focus lost"); }

    // The events that are not paints or focus changes, which the window
    // system sends on its own schedule.
    std::vector<std::string> input() const
    {
        std::vector<std::string> result;
        for (const auto& e : events)
            if (e != "exposed" && e != "focus lost")
                result.push_back(e);
        return result;
    }
};

// Empties this thread's message queue without blocking, since PeekMessageA returns at once when
// nothing is left. The null window filter takes messages for the host, the editor and popups
// alike.
void pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

class EditorWindowTest : public ::testing::Test {
protected:
    static constexpr int width = 632;
    static constexpr int height = 479;

    // The host's window: a plain top-level window at a known place, one for
    // the whole suite (wine takes a while to take a top-level window down
    // without a window manager).
    static void SetUpTestSuite()
    {
        // Without a display host stays null and SetUp() skips each test. STATIC is a system class,
        // so none has to be registered, and the extra 40 pixels each way (672 x 519) leave room
        // around the editor. The host must be visible, or its child would not appear on the screen
        // either.
        if (std::getenv("DISPLAY") != nullptr)
            host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 100, 80, width + 40, height + 40,
                                   nullptr, nullptr, nullptr, nullptr);
    }
    static void TearDownTestSuite()
    {
        // Destroying a window destroys its children too, so the editors must be gone by now;
        // TearDown() sees to that after each test.
        if (host != nullptr)
            DestroyWindow(host);
        host = nullptr;
    }

    // A skip or failed assertion here keeps the test body from running. TearDown() still runs, and
    // resetting an empty editor pointer does nothing.
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "windows need a display";
        ASSERT_NE(host, nullptr);
        editor = kit::openSystemWindow(host, width, height, listener);
        ASSERT_TRUE(editor);
        child = reinterpret_cast<HWND>(editor->systemHandle());
        ASSERT_NE(child, nullptr);
        // Opaque red, one 32-bit value per pixel, row after row. The tests recognise untouched
        // areas by this colour.
        pixels.assign(std::size_t(width) * height, 0xFFFF0000u);
        settle();
    }
    void TearDown() override { editor.reset(); }

    // Runs five rounds with 20 ms between them, at least 100 ms in all, because the window system
    // can answer one round's work with messages that arrive only in a later one.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            pump();
            editor->processEvents();
            Sleep(20);
        }
    }
    void showAll() { editor->show(picture(), {0, 0, width, height}); }
    kit::PixelView picture() const { return {pixels.data(), width, height, width}; }

    // The screen's pixel as 0xRRGGBB.
    std::uint32_t screenPixel(int x, int y)
    {
        HDC context = GetDC(child);
        // GetPixel gives the bytes as 0x00BBGGRR, so they are reordered to match the picture: red
        // arrives as 0x0000FF and leaves as 0xFF0000. A point that cannot be read gives
        // CLR_INVALID, which comes out as white, not red.
        const COLORREF colour = GetPixel(context, x, y);
        ReleaseDC(child, context);
        return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    }

    RecordingListener listener;
    static inline HWND host = nullptr;
    HWND child = nullptr;
    std::unique_ptr<kit::NativeWindow> editor;
    std::vector<std::uint32_t> pixels;
};

TEST_F(EditorWindowTest, IsAChildOfTheHostsWindowOfTheEditorsSize)
{
    // GetParent would return the owner for a popup window, so the WS_CHILD style is checked as
    // well.
    EXPECT_EQ(GetParent(child), host);
    EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_CHILD);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
}

TEST_F(EditorWindowTest, ShowsThePixelsAndOnlyTheDirtyArea)
{
    showAll();
    EXPECT_EQ(screenPixel(0, 0), 0xFF0000u);
    EXPECT_EQ(screenPixel(width - 1, height - 1), 0xFF0000u);

    // The picture changes everywhere, but only one rectangle is shown again.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * width + std::size_t(x)] = 0xFF000000u | unsigned(x & 0xff) << 8 | unsigned(y & 0xff);
    // Right and bottom are exclusive: the area is 40 x 30 pixels, from (300, 200) to (339, 229).
    // The checks below sit on its corners and one pixel outside it, where an error of one would
    // show.
    editor->show(picture(), {300, 200, 340, 230});
    // The new picture keeps x in green and y in blue, each cut to eight bits. Here 300 & 0xff is
    // 44, so 0x002CC8 is expected, which cannot be mistaken for the old red.
    EXPECT_EQ(screenPixel(300, 200), (300u & 0xff) << 8 | 200u) << "top-left corner of the area";
    EXPECT_EQ(screenPixel(339, 229), (339u & 0xff) << 8 | 229u) << "bottom-right corner";
    EXPECT_EQ(screenPixel(299, 200), 0xFF0000u) << "left of the area, untouched";
    EXPECT_EQ(screenPixel(300, 230), 0xFF0000u) << "below the area, untouched";
}

TEST_F(EditorWindowTest, LostPicturesAreReportedAsExposedAreas)
{
    listener.events.clear();
    RECT lost{10, 20, 110, 70};
    InvalidateRect(child, &lost, FALSE);
    // UpdateWindow sends WM_PAINT straight to the window procedure, past the queue, so no pump()
    // is needed before the listener is served.
    UpdateWindow(child);
    editor->processEvents();
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events.back(), "exposed");
    // The reported area must contain the lost one but need not equal it, because the system may
    // join it with other areas still waiting for a paint.
    EXPECT_LE(listener.lastExposed.left, 10);
    EXPECT_LE(listener.lastExposed.top, 20);
    EXPECT_GE(listener.lastExposed.right, 110);
    EXPECT_GE(listener.lastExposed.bottom, 70);
}

TEST_F(EditorWindowTest, MouseWheelAndKeysReachTheListenerInOrder)
{
    listener.events.clear();
    PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(100, 50));
    PostMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 45));
    PostMessageA(child, WM_LBUTTONUP, 0, MAKELPARAM(110, 45));
    PostMessageA(child, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(5, 6));
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages. The point is
    // converted here, and the expected 200,100 shows that the kit converts it back.
    POINT screen{200, 100};
    ClientToScreen(child, &screen);
    PostMessageA(child, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    // The movement is a signed value in the high word. Half a notch backwards is -60, stored as
    // 0xFFC4, and must come out as -0.5; the casts keep the sign within 16 bits.
    PostMessageA(child, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(SHORT(-WHEEL_DELTA / 2))), MAKELPARAM(screen.x, screen.y));
    // Text arrives as WM_CHAR, while an arrow key has no character and arrives as WM_KEYDOWN.
    // Backspace, return and escape also come as characters (8, 13 and 27) but must be reported as
    // keys of their own.
    PostMessageA(child, WM_CHAR, 'a', 0);
    PostMessageA(child, WM_KEYDOWN, VK_LEFT, 0);
    PostMessageA(child, WM_CHAR, '\b', 0);
    PostMessageA(child, WM_CHAR, '\r', 0);
    PostMessageA(child, WM_CHAR, 0x1b, 0);
    // Nothing reaches the kit before its idle call hands the events out.
    EXPECT_TRUE(listener.input().empty());
    editor->processEvents();

    using kit::Key;
    auto key = [](Key k, const char* c) { return "key " + std::to_string(int(k)) + " " + c; };
    // The release was posted with no button flags, yet the left button is expected in its state:
    // the kit has to name the button that went up.
    const std::vector<std::string> expected = {
        "down 100,50 " + std::to_string(kit::kLeftButton | kit::kShift),
        "move 110,45 " + std::to_string(kit::kLeftButton),
        "up 110,45 " + std::to_string(kit::kLeftButton),
        "down 5,6 " + std::to_string(kit::kRightButton | kit::kControl),
        "wheel 10 200,100 0",
        "wheel -5 200,100 " + std::to_string(kit::kShift),
        key(Key::kCharacter, "a"),
        key(Key::kLeft, "-"),
        key(Key::kBackspace, "-"),
        key(Key::kReturn, "-"),
        key(Key::kEscape, "-"),
    };
    EXPECT_EQ(listener.input(), expected);
}

TEST_F(EditorWindowTest, ADragKeepsTheMouseWhileCaptured)
{
    editor->captureMouse(true);
    EXPECT_EQ(GetCapture(), child);
    editor->captureMouse(false);
    EXPECT_EQ(GetCapture(), nullptr);
}

// A drop as the shell makes it: the file names after a DROPFILES header.
HGLOBAL makeDrop(const std::vector<std::string>& paths, POINT at)
{
    // Each name ends with a null and one more null ends the list, so two paths give "a\0b\0\0".
    // The nulls are counted in names.size() and are copied with the text.
    std::string names;
    for (const auto& path : paths) {
        names += path;
        names += '\0';
    }
    names += '\0';
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset from the start of the header to the names. The flags below say that the
    // point is in client coordinates and that the names are single-byte text.
    header->pFiles = sizeof(DROPFILES);
    header->pt = at;
    header->fNC = FALSE;
    header->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size());
    GlobalUnlock(memory);
    // Ownership goes with the handle: the window that receives WM_DROPFILES is the one to release
    // it, with DragFinish.
    return memory;
}

// Writes a shortcut file through the shell's COM objects and returns true only if the save
// succeeded. COM must be started before the link is created, and both interfaces are released
// before it is shut down.
bool makeShortcut(const std::string& shortcut, const std::string& target)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkA* link = nullptr;
    bool saved = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
        link->SetPath(target.c_str());
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t wide[MAX_PATH * 4] = {};
            // Save takes a wide path. The length of -1 converts up to and including the
            // terminating null.
            MultiByteToWideChar(CP_ACP, 0, shortcut.c_str(), -1, wide, MAX_PATH * 4);
            saved = SUCCEEDED(file->Save(wide, TRUE));
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return saved;
}

// Gives the absolute path in Windows form, without needing the file to exist. The test sends and
// expects paths in this one form, so they can be compared as plain text.
std::string windowsPath(const std::string& path)
{
    char full[MAX_PATH * 4] = {};
    GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return full;
}

TEST_F(EditorWindowTest, DroppedFilesArriveWithShortcutsResolved)
{
    TempFolder folder;
    const std::string bank = windowsPath(folder.file("Pads.fxb"));
    const std::string program = windowsPath(folder.file("Lead.fxp"));
    std::ofstream(bank) << "bank";
    std::ofstream(program) << "program";
    const std::string shortcut = windowsPath(folder.file("Lead shortcut.LNK"));
    ASSERT_TRUE(makeShortcut(shortcut, program));
    EXPECT_TRUE(kit::win32::isShortcutFile(shortcut)) << "any letter case";

    listener.events.clear();
    PostMessageA(child, WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop({shortcut, bank}, {40, 30})), 0);
    pump();
    editor->processEvents();
    ASSERT_EQ(listener.input(), std::vector<std::string>{"drop 40,30 2"});
    // The shortcut was dropped first and its target is expected first: resolving replaces an entry
    // in place and keeps the order.
    EXPECT_EQ(listener.dropped, (std::vector<std::string>{program, bank}));
}

TEST_F(EditorWindowTest, PopupsOpenAboveTheEditorWhereAsked)
{
    RecordingListener popupListener;
    auto popup = editor->openPopup(30, 40, 120, 90, popupListener);
    ASSERT_TRUE(popup);
    const HWND window = reinterpret_cast<HWND>(popup->systemHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT placed{};
    GetWindowRect(window, &placed);
    // The popup was asked for at a point relative to the editor, while GetWindowRect answers in
    // screen coordinates, so the point is converted before comparing. The 120 x 90 checked below
    // is the outer size, including any frame.
    POINT origin{30, 40};
    ClientToScreen(child, &origin);
    EXPECT_EQ(placed.left, origin.x);
    EXPECT_EQ(placed.top, origin.y);
    EXPECT_EQ(placed.right - placed.left, 120);
    EXPECT_EQ(placed.bottom - placed.top, 90);

    // Its events go to its own listener, handed out by the editor's idle.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 8));
    editor->processEvents();
    EXPECT_EQ(popupListener.input(), std::vector<std::string>{"down 7,8 " + std::to_string(kit::kLeftButton)});
    // (The window system may tell the editor where the pointer rests.)
    for (const auto& event : listener.input())
        EXPECT_EQ(event.rfind("down", 0), std::string::npos) << event;

    popup.reset();
    EXPECT_FALSE(IsWindow(window));
}

} // namespace
