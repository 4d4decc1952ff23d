/*
 * Runs native windows whose procedure turns messages into Event records and whose processEvents
 * hands those to the listener. A message reaches its object through the pointer stored in the
 * window's user data, then handle queues an event, and deliver takes events out one at a time.
 * Listeners may destroy windows during delivery, so the shared list of live windows is consulted
 * before a pointer is used again. Painting follows the same path: WM_PAINT only queues an exposed
 * event, and pixels reach the screen when show is called. The window class lives as long as
 * windowCount is above zero.
 */
#include "kit/win32/Win32Window.h"

#include "kit/win32/ShellShortcut.h"
#include "kit/win32/Win32Input.h"

#include <algorithm>
#include <string>
#include <vector>
#include <windowsx.h>
#include <shellapi.h>

namespace kit::win32 {

// One record serves all kinds, and each kind fills just the fields it needs. handle builds these
// by position, so the order of the fields must match its initialiser lists.
struct Win32Window::Event {
    enum class Kind { mouseDown, mouseUp, mouseMoved, wheel, key, drop, exposed, focusLost } kind;
    int x = 0;
    int y = 0;
    unsigned state = 0;
    float distance = 0;
    KeyEvent key;
    std::vector<std::string> paths;
    PixelRect area;
};

namespace {

// Every live window of ours: a listener may close a window (a pop-up
// menu once an entry is chosen) while its events are being handed out.
std::vector<Win32Window*>& liveWindows()
{
    static std::vector<Win32Window*> windows;
    return windows;
}

// Compares addresses without following the pointer, so it can be asked about a window that has
// already been destroyed.
bool isLive(const Win32Window* window)
{
    const auto& windows = liveWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

HINSTANCE ownInstance()
{
    // Looks the module up by the address of this very function, which gives the library's handle
    // rather than the host program's. The reference count is left alone, so there is nothing to
    // free.
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ownInstance), &module);
    return module;
}

// One class per loaded copy of the library, named after where it is loaded,
// so two copies (or two plug-ins built from this kit) never share a window
// procedure; unregistered with its last window, before the library can go.
std::string className()
{
    char name[64];
    wsprintfA(name, "KestuKitWindow%p", static_cast<void*>(ownInstance()));
    return name;
}

// Counts objects from just before their native window is created until their destructor runs, so
// failed creations are balanced too.
int windowCount = 0;

PixelRect rectFrom(const RECT& r)
{
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

std::vector<std::string> droppedPaths(HDROP drop)
{
    std::vector<std::string> paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        // The reported length leaves out the terminating NUL that the call below writes, hence one
        // extra byte here and the resize afterwards.
        std::string path(length + 1, '\0');
        DragQueryFileA(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(resolveShortcut(path));
    }
    return paths;
}

} // namespace

// Builds the object first and the native window second, because messages arrive while
// CreateWindowExA is still running. From the moment the object exists, a failed return destroys
// it, and the destructor takes back the count, the queue and, for the last window, the class.
std::unique_ptr<Win32Window> Win32Window::create(HWND parent, bool popup, int x, int y, int width, int height,
                                                 WindowListener& listener, Win32Window* owner)
{
    const std::string name = className();
    if (windowCount == 0) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &Win32Window::procedure;
        windowClass.hInstance = ownInstance();
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.lpszClassName = name.c_str();
        if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return nullptr;
    }
    std::unique_ptr<Win32Window> result(new Win32Window(listener, owner));
    // The queue must exist before CreateWindowExA, since the procedure may already call handle
    // during creation.
    result->events = new std::deque<Event>;
    ++windowCount;
    const DWORD style = popup ? WS_POPUP : WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    const DWORD extended = popup ? WS_EX_TOOLWINDOW | WS_EX_TOPMOST : 0;
    // The object travels as the creation parameter, which procedure picks up on WM_NCCREATE.
    result->window = CreateWindowExA(extended, name.c_str(), "", style, x, y, width, height, parent, nullptr,
                                     ownInstance(), result.get());
    if (result->window == nullptr)
        return nullptr;
    // Only now does the window count as live; processEvents and deliver pass over anything not in
    // this list.
    liveWindows().push_back(result.get());
    if (!popup) {
        DragAcceptFiles(result->window, TRUE);
    } else {
        // Pop-ups are created without WS_VISIBLE and shown here, then given the focus so that keys
        // go to them and losing it can be noticed.
        ShowWindow(result->window, SW_SHOW);
        SetFocus(result->window);
    }
    return result;
}

Win32Window::~Win32Window()
{
    // Leaving the list comes first, so that a deliver loop further up the call stack sees the
    // window as gone and stops touching it.
    auto& windows = liveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    if (window != nullptr) {
        if (GetCapture() == window)
            ReleaseCapture();
        // With the pointer cleared, messages sent during DestroyWindow go to the default procedure
        // instead of a half-destroyed object.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    delete events;
    // A class can be unregistered only once its windows are gone, so this follows DestroyWindow.
    if (--windowCount == 0)
        UnregisterClassA(className().c_str(), ownInstance());
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stores the object's pointer with the window. Messages that come earlier find no pointer and
    // take the default route below.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    if (self->window == nullptr)
        self->window = window; // messages sent during CreateWindowEx
    return self->handle(message, wParam, lParam);
}

void Win32Window::queue(Event event)
{
    events->push_back(std::move(event));
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    using Kind = Event::Kind;
    // These macros keep the sign: with the mouse captured, a position left of or above the window
    // is negative. For messages other than mouse messages the values mean nothing and are not
    // used.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the kit paints every pixel
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint marks the region as valid; without it Windows would keep sending WM_PAINT.
        // The area is copied out, as the drawing happens later.
        BeginPaint(window, &paint);
        const PixelRect area = rectFrom(paint.rcPaint);
        EndPaint(window, &paint);
        if (!area.isEmpty())
            queue({Kind::exposed, 0, 0, 0, 0, {}, {}, area});
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        queue({Kind::mouseDown, x, y, buttonState(wParam), 0, {}, {}, {}});
        return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
        // The state holds the button being released, as it was held.
        const unsigned released = message == WM_LBUTTONUP   ? kLeftButton
                                  : message == WM_MBUTTONUP ? kMiddleButton
                                                            : kRightButton;
        // For a release, Windows reports the buttons still down afterwards, so the released one is
        // added back. Releasing left while right is held yields both bits.
        queue({Kind::mouseUp, x, y, buttonState(wParam) | released, 0, {}, {}, {}});
        return 0;
    }
    case WM_MOUSEMOVE:
        queue({Kind::mouseMoved, x, y, buttonState(wParam), 0, {}, {}, {}});
        return 0;
    case WM_MOUSEWHEEL: {
        POINT at{x, y}; // the wheel reports screen coordinates
        ScreenToClient(window, &at);
        // WHEEL_DELTA is 120, so a delta of 120 gives 1, and a fine wheel's -60 gives -0.5.
        const float notches = float(GET_WHEEL_DELTA_WPARAM(wParam)) / float(WHEEL_DELTA);
        queue({Kind::wheel, int(at.x), int(at.y), buttonState(GET_KEYSTATE_WPARAM(wParam)), notches, {}, {}, {}});
        return 0;
    }
    case WM_KEYDOWN:
        // Keys without an entry in keyFor fall through to the default procedure; those that
        // produce text come back as WM_CHAR after TranslateMessage.
        if (const auto key = keyFor(wParam)) {
            queue({Kind::key, 0, 0, 0, 0, KeyEvent{*key, 0, modifiersNow()}, {}, {}});
            return 0;
        }
        break;
    case WM_CHAR: {
        // The class is registered through the ANSI call, so the character is taken as one byte of
        // the ANSI code page.
        const auto code = static_cast<unsigned char>(wParam);
        KeyEvent press{Key::kCharacter, static_cast<char>(code), modifiersNow()};
        switch (code) {
        case '\b': press = {Key::kBackspace, 0, press.state}; break;
        case '\r': press = {Key::kReturn, 0, press.state}; break;
        case 0x1b: press = {Key::kEscape, 0, press.state}; break;
        case '\t': press = {Key::kTab, 0, press.state}; break;
        default:
            if (code < 0x20 || code == 0x7f)
                return 0; // control characters the kit has no use for
        }
        queue({Kind::key, 0, 0, 0, 0, press, {}, {}});
        return 0;
    }
    case WM_DROPFILES: {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        POINT at{};
        DragQueryPoint(drop, &at);
        // Paths must be read before DragFinish, which frees the memory behind the handle.
        std::vector<std::string> paths = droppedPaths(drop);
        DragFinish(drop);
        queue({Kind::drop, int(at.x), int(at.y), 0, 0, {}, std::move(paths), {}});
        return 0;
    }
    case WM_KILLFOCUS:
        // Breaks rather than returns, so the default procedure sees the message as well. A pop-up
        // can queue focusLost both here and on WM_ACTIVATE, so its listener may hear it twice.
        queue({Kind::focusLost, 0, 0, 0, 0, {}, {}, {}});
        break;
    case WM_ACTIVATE:
        // A pop-up is active while open: a click anywhere else ends that.
        if (LOWORD(wParam) == WA_INACTIVE && owner != nullptr)
            queue({Kind::focusLost, 0, 0, 0, 0, {}, {}, {}});
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Static and given a pointer because the window may be destroyed by one of its own events; after
// each handler the pointer is checked again before use.
bool Win32Window::deliver(Win32Window* target)
{
    if (target->delivering)
        return true; // a listener's modal loop: the events wait for the outer call
    target->delivering = true;
    while (isLive(target) && !target->events->empty()) {
        // The event is moved out and removed before the handler runs, so it survives the queue
        // being changed or deleted meanwhile.
        Event event = std::move(target->events->front());
        target->events->pop_front();
        WindowListener& to = target->listener;
        using Kind = Event::Kind;
        switch (event.kind) {
        case Kind::mouseDown: to.mouseDown(event.x, event.y, event.state); break;
        case Kind::mouseUp: to.mouseUp(event.x, event.y, event.state); break;
        case Kind::mouseMoved: to.mouseMoved(event.x, event.y, event.state); break;
        case Kind::wheel: to.wheel(event.x, event.y, event.distance, event.state); break;
        case Kind::key: to.keyDown(event.key); break;
        case Kind::drop: to.filesDropped(event.x, event.y, event.paths); break;
        case Kind::exposed: to.exposed(event.area); break;
        case Kind::focusLost: to.focusLost(); break;
        }
    }
    // A destroyed window has no flag left to reset, so this returns before writing to it.
    if (!isLive(target))
        return false;
    target->delivering = false;
    return true;
}

void Win32Window::processEvents()
{
    // Whatever the host's loop has not dispatched yet, for our windows.
    std::vector<Win32Window*> windows = liveWindows();
    // Walks a copy, because dispatching can open or close windows and change the real list.
    // Windows opened meanwhile wait for the next call. Messages are pumped for every live window,
    // but events of unrelated ones stay in their queues.
    for (Win32Window* w : windows) {
        MSG message;
        while (isLive(w) && PeekMessageA(&message, w->window, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // Our own events, and those of the pop-ups we opened.
    if (!deliver(this))
        return;
    // Covers direct pop-ups only; a pop-up's own pop-ups are served when its processEvents is
    // called.
    for (Win32Window* w : windows)
        if (w != this && isLive(w) && w->owner == this)
            deliver(w);
}

void Win32Window::show(const PixelView& picture, const PixelRect& requested)
{
    PixelRect area = requested;
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, picture.width);
    area.bottom = std::min(area.bottom, picture.height);
    if (area.isEmpty() || picture.pixels == nullptr || window == nullptr)
        return;
    // The area's rows as a top-down DIB of their own: no question of which
    // end the source rows are counted from.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    // The width is the full stride, so that Windows steps over any padding between rows; the copy
    // itself takes just the area's columns.
    info.bmiHeader.biWidth = picture.stride;
    // A negative height means the first row in memory is the top one. For rows 10 to 30, rows
    // points at row 10, the height is -20 and the source y is 0.
    info.bmiHeader.biHeight = -area.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const std::uint32_t* rows = picture.pixels + std::size_t(area.top) * std::size_t(picture.stride);
    HDC context = GetDC(window);
    if (context == nullptr)
        return;
    SetDIBitsToDevice(context, area.left, area.top, DWORD(area.width()), DWORD(area.height()), area.left, 0, 0,
                      UINT(area.height()), rows, &info, DIB_RGB_COLORS);
    ReleaseDC(window, context);
}

void Win32Window::captureMouse(bool captured)
{
    if (captured)
        SetCapture(window);
    else if (GetCapture() == window)
        ReleaseCapture();
}

void Win32Window::takeKeyboardFocus()
{
    SetFocus(window);
}

std::unique_ptr<NativeWindow> Win32Window::openPopup(int x, int y, int width, int height, WindowListener& listener)
{
    // Pop-up windows are placed in screen coordinates, while the caller gives them relative to
    // this window's client area.
    POINT at{x, y};
    ClientToScreen(window, &at);
    // Owned by the host's top-level window, so it stays above it.
    HWND topLevel = GetAncestor(window, GA_ROOT);
    return create(topLevel, true, int(at.x), int(at.y), width, height, listener, this);
}

} // namespace kit::win32

namespace kit {

std::unique_ptr<NativeWindow> openSystemWindow(void* parent, int width, int height, WindowListener& listener)
{
    // A child window needs a parent, so without one no window is made.
    if (parent == nullptr)
        return nullptr;
    return win32::Win32Window::create(static_cast<HWND>(parent), false, 0, 0, width, height, listener, nullptr);
}

} // namespace kit
