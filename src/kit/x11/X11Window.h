#pragma once

#include "kit/NativeWindow.h"
#include "kit/x11/X11Input.h"
#include "kit/x11/X11Blitter.h"
#include "kit/x11/X11Connection.h"
#include "kit/x11/X11DropTarget.h"

#include <X11/Xlib.h>

#include <memory>
#include <optional>

namespace kit {

// One window on the editor's own X connection: the editor's child window in
// the host's parent, or a pop-up (an override-redirect top-level that holds
// the mouse and keys while it is open). Each one's processEvents handles the
// events of the whole connection, so a pop-up's input arrives even when the
// kit only services the editor's window.
class X11Window final : public NativeWindow, private X11EventTarget {
public:
    // nullptr when `parent` is no window of this server or cannot take a
    // child the kit can draw into.
    static std::unique_ptr<X11Window> openChild(std::shared_ptr<X11Connection> connection, Window parent,
                                                int width, int height, WindowListener& listener);
    ~X11Window() override;

    void show(const PixelView& picture, const PixelRect& area) override;
    void processEvents() override;
    void captureMouse(bool captured) override;
    void takeKeyboardFocus() override;
    std::unique_ptr<NativeWindow> openPopup(int x, int y, int width, int height,
                                            WindowListener& listener) override;
    std::uintptr_t systemHandle() const override { return window_; }
    int eventDescriptor() const override;

    bool usesSharedMemory() const { return blitter_ && blitter_->usesSharedMemory(); }

private:
    enum class Kind { kChild, kPopup };

    X11Window(std::shared_ptr<X11Connection> connection, Kind kind, Window parent, Window root,
              WindowListener& listener);
    bool create(const X11Visual& visual, int x, int y, int width, int height);
    void grabForPopup();

    void handleEvent(XEvent& event) override;
    void buttonPressed(const XButtonEvent& event);
    void buttonReleased(const XButtonEvent& event);
    void keyPressed(XKeyEvent& event);
    void focusLeft(const XFocusChangeEvent& event);

    std::shared_ptr<X11Connection> connection_;
    Display* display_;
    Kind kind_;
    Window parent_;
    Window root_;
    WindowListener& listener_;
    Window window_ = None;
    Colormap colormap_ = None;
    X11Visual visual_;
    bool windowGone_ = false;
    bool pointerGrabbed_ = false;
    bool keyboardGrabbed_ = false;
    std::optional<X11Blitter> blitter_;
    std::optional<X11DropTarget> dropTarget_;
};

} // namespace kit
