#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The narrow seam between the kit and the operating system's windows. The
// kit draws everything itself into 32-bit pixels; a backend only shows those
// pixels in a window and turns the window system's input into the events
// below. One backend file per window system (x11, headless, win32) provides
// the factory at the bottom.

namespace kit {

// A pixel is 0xAARRGGBB in a 32-bit word; rows are `stride` pixels apart.
// X11 ZPixmap images of depth 24 and Windows' 32-bit DIBs use this layout on
// little-endian machines, so a backend can hand the words over as they are.
struct PixelView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// A rectangle in window pixels: left and top inside, right and bottom outside.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
};

// Mouse buttons and modifier keys held during an event, as bits.
enum ButtonState : unsigned {
    kLeftButton = 1u << 0,
    kMiddleButton = 1u << 1,
    kRightButton = 1u << 2,
    kShift = 1u << 3,
    kControl = 1u << 4,
    kAlt = 1u << 5,
};

// Keys the kit handles beyond printable characters.
enum class Key {
    kCharacter, // `character` holds the typed character (Latin-1)
    kBackspace,
    kDelete,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kReturn,
    kEscape,
    kTab,
    kUp,
    kDown,
    kOther,
};

struct KeyEvent {
    Key key = Key::kOther;
    char character = 0;
    unsigned state = 0; // modifier bits of ButtonState
};

// What a window reports; the kit's frame (or a pop-up menu) implements it.
// Every call arrives on the thread that calls NativeWindow::processEvents.
class WindowListener {
public:
    virtual ~WindowListener() = default;

    virtual void mouseDown(int x, int y, unsigned state) = 0; // state holds the pressed button too
    virtual void mouseUp(int x, int y, unsigned state) = 0;
    virtual void mouseMoved(int x, int y, unsigned state) = 0;
    // Positive distance is away from the user (up), one notch = 1.
    virtual void wheel(int x, int y, float distance, unsigned state) = 0;
    // True when the key was used.
    virtual bool keyDown(const KeyEvent& key) = 0;
    virtual void filesDropped(int x, int y, const std::vector<std::string>& paths) = 0;
    // The window system lost part of the picture (an expose, a dialog that
    // covered it): the kit redraws that area at the next idle.
    virtual void exposed(const PixelRect& area) = 0;
    // Keyboard focus went elsewhere (a click outside a pop-up, another window).
    virtual void focusLost() = 0;
};

// One window of the window system: the editor's child window in the host's
// parent, or a pop-up menu above it.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    // Copies `area` of the picture onto the screen. The pixels stay the
    // caller's; nothing is kept after the call returns.
    virtual void show(const PixelView& picture, const PixelRect& area) = 0;
    // Handles everything the window system queued for this window, calling
    // the listener; never waits. Called from the host's idle. A backend with
    // one connection for all its windows (x11) serves the editor's pop-ups
    // in the editor window's call too.
    virtual void processEvents() = 0;
    // While captured, the window receives the mouse even outside itself
    // (knob drags).
    virtual void captureMouse(bool captured) = 0;
    // Asks for the keys (a text field is being edited).
    virtual void takeKeyboardFocus() = 0;
    // A pop-up window at (x, y) relative to this window's top-left corner,
    // above everything, with its own listener; nullptr when none can be made.
    // While it is open it has the mouse and the keys: a click anywhere else
    // reaches its listener as a mouseDown outside its own rectangle (in its
    // coordinates), which is how a menu learns to close. The release of the
    // click that opened it may arrive there too.
    virtual std::unique_ptr<NativeWindow> openPopup(int x, int y, int width, int height,
                                                    WindowListener& listener) = 0;
    // The window system's handle (X window id, HWND), for dialogs that must
    // sit over the editor; 0 when there is none.
    virtual std::uintptr_t systemHandle() const = 0;
    // A file descriptor that turns readable when the window system has events
    // for this window, for hosts whose run loop waits on descriptors; -1 when
    // events come another way (the window procedure, a test's own calls).
    virtual int eventDescriptor() const { return -1; }
};

// Makes the editor's window as a child of the host's `parent` window, of the
// given size. Returns nullptr when there is no window system to talk to (no
// display, the server refused): the host then keeps its own controls.
using WindowFactory = std::unique_ptr<NativeWindow> (*)(void* parent, int width, int height,
                                                        WindowListener& listener);

// The factory of this build's window system.
std::unique_ptr<NativeWindow> openSystemWindow(void* parent, int width, int height, WindowListener& listener);

// Where the kit gets its windows from: the system's by default; tests install
// the headless backend's factory.
WindowFactory currentWindowFactory();
void setWindowFactory(WindowFactory factory);

// How much larger the desktop draws windows shown in `parent` (1.0: not at
// all, 2.0: twice as large); 1.0 when the desktop says nothing. `parent` may
// be null (no window yet). Each window system's backend answers it.
float systemDesktopScale(void* parent);
using DesktopScaleProbe = float (*)(void* parent);
// The system's by default; the headless backend installs a desktop of its own.
DesktopScaleProbe currentDesktopScaleProbe();
void setDesktopScaleProbe(DesktopScaleProbe probe);

} // namespace kit
