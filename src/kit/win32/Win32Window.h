#pragma once

#include "kit/NativeWindow.h"

#include <deque>
#include <windows.h>

namespace kit::win32 {

// A window of the kit on Windows: the editor's child window in the host's
// HWND, or a pop-up above it. The window procedure only queues what the
// window system reports; processEvents hands it to the listener, so the kit
// sees its events where it expects them and never inside a nested message
// loop (a modal dialog it opened, say).
class Win32Window : public NativeWindow {
public:
    // Nullptr when the window cannot be made.
    static std::unique_ptr<Win32Window> create(HWND parent, bool popup, int x, int y, int width, int height,
                                               WindowListener& listener, Win32Window* owner);
    ~Win32Window() override;

    void show(const PixelView& picture, const PixelRect& area) override;
    void processEvents() override;
    void captureMouse(bool captured) override;
    void takeKeyboardFocus() override;
    std::unique_ptr<NativeWindow> openPopup(int x, int y, int width, int height, WindowListener& listener) override;
    std::uintptr_t systemHandle() const override { return reinterpret_cast<std::uintptr_t>(window); }

    struct Event;

private:
    Win32Window(WindowListener& listener, Win32Window* owner) : listener(listener), owner(owner) {}
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void queue(Event event);
    // Delivers this window's queued events; false if the window was closed by one.
    static bool deliver(Win32Window* window);

    WindowListener& listener;
    Win32Window* owner;
    HWND window = nullptr;
    std::deque<Event>* events = nullptr;
    unsigned heldButtons = 0;
    bool delivering = false;
};

} // namespace kit::win32
