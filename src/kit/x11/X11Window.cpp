#include "kit/x11/X11Window.h"

#include "kit/x11/X11ErrorTrap.h"
#include "kit/x11/X11Input.h"

#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace kit {

namespace {

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask
    | FocusChangeMask | StructureNotifyMask;
constexpr unsigned kPointerMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// The parent's own visual when it takes the kit's pixels as they are,
// otherwise a 24-bit TrueColor one of the same screen, if there is one.
std::optional<X11Visual> visualFor(Display* display, const XWindowAttributes& parent)
{
    if (takesKitPixels(parent.visual, parent.depth))
        return X11Visual{parent.visual, parent.depth};
    XVisualInfo info = {};
    if (XMatchVisualInfo(display, XScreenNumberOfScreen(parent.screen), 24, TrueColor, &info)
        && takesKitPixels(info.visual, 24))
        return X11Visual{info.visual, 24};
    return std::nullopt;
}

// A host's stale or wrong parent id must cost us nothing but the window.
// A host that made the parent on another thread's connection may not have
// sent it to the server yet: a missing window gets a few short chances.
bool readAttributes(Display* display, Window window, XWindowAttributes& attributes)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        X11ErrorTrap trap(display);
        if (XGetWindowAttributes(display, window, &attributes) && !trap.syncFailed())
            return true;
        if (trap.lastError() != BadWindow)
            return false;
    }
    return false;
}

} // namespace

std::unique_ptr<X11Window> X11Window::openChild(std::shared_ptr<X11Connection> connection, Window parent,
                                                int width, int height, WindowListener& listener)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    Display* display = connection->display();
    XWindowAttributes attributes = {};
    if (!readAttributes(display, parent, attributes))
        return nullptr;
    const std::optional<X11Visual> visual = visualFor(display, attributes);
    if (!visual)
        return nullptr;
    std::unique_ptr<X11Window> window(
        new X11Window(std::move(connection), Kind::kChild, parent, attributes.root, listener));
    if (!window->create(*visual, 0, 0, width, height))
        return nullptr;
    return window;
}

X11Window::X11Window(std::shared_ptr<X11Connection> connection, Kind kind, Window parent, Window root,
                     WindowListener& listener)
    : connection_(std::move(connection)), display_(connection_->display()), kind_(kind), parent_(parent),
      root_(root), listener_(listener)
{
}

bool X11Window::create(const X11Visual& visual, int x, int y, int width, int height)
{
    X11ErrorTrap trap(display_);
    visual_ = visual;
    // Our own colormap lets the window have a visual other than its
    // parent's, for parents whose visual does not take the kit's pixels.
    colormap_ = XCreateColormap(display_, root_, visual.visual, AllocNone);

    XSetWindowAttributes attributes = {};
    unsigned long mask = CWEventMask | CWBackPixmap | CWBorderPixel | CWColormap;
    attributes.event_mask = kEventMask;
    attributes.background_pixmap = None; // the kit paints every pixel
    attributes.border_pixel = 0;
    attributes.colormap = colormap_;
    if (kind_ == Kind::kPopup) {
        // Placed by us, above everything, never decorated or moved by the
        // window manager.
        attributes.override_redirect = True;
        attributes.save_under = True;
        mask |= CWOverrideRedirect | CWSaveUnder;
    }
    window_ = XCreateWindow(display_, parent_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                            visual.depth, InputOutput, visual.visual, mask, &attributes);
    if (trap.syncFailed()) {
        windowGone_ = true;
        return false;
    }
    connection_->addTarget(window_, *this);
    if (kind_ == Kind::kChild)
        dropTarget_.emplace(display_, window_, root_);
    blitter_.emplace(display_, window_, visual, width, height);
    if (kind_ == Kind::kPopup)
        XMapRaised(display_, window_);
    else
        XMapWindow(display_, window_);
    return !trap.syncFailed();
}

X11Window::~X11Window()
{
    connection_->removeTarget(window_);
    // Safe when the host destroyed its parent (and with it our window)
    // first: what fails then is only ours.
    const bool broken = connection_->broken();
    X11ErrorTrap trap(display_, broken ? X11ErrorTrap::End::kNoSync : X11ErrorTrap::End::kSync);
    if (broken) {
        blitter_.reset(); // our memory, the server is gone
        return;
    }
    if (pointerGrabbed_ && connection_->pointerHolder() == window_) {
        XUngrabPointer(display_, CurrentTime);
        connection_->setPointerHolder(None);
    }
    if (keyboardGrabbed_)
        XUngrabKeyboard(display_, CurrentTime);
    blitter_.reset();
    dropTarget_.reset();
    if (!windowGone_ && window_ != None)
        XDestroyWindow(display_, window_);
    if (colormap_ != None)
        XFreeColormap(display_, colormap_);
}

void X11Window::show(const PixelView& picture, const PixelRect& area)
{
    if (connection_->broken() || !blitter_)
        return;
    X11ErrorTrap trap(display_);
    blitter_->show(picture, area);
}

int X11Window::eventDescriptor() const
{
    return display_ != nullptr ? ConnectionNumber(display_) : -1;
}

void X11Window::processEvents()
{
    // A listener may close this window (a pop-up closing itself): the
    // connection stays until the last event of this round is handled.
    const std::shared_ptr<X11Connection> connection = connection_;
    connection->dispatchPending();
}

void X11Window::captureMouse(bool captured)
{
    if (connection_->broken())
        return;
    X11ErrorTrap trap(display_);
    if (captured) {
        // Events stay ours, in our coordinates, wherever the pointer goes.
        pointerGrabbed_ = XGrabPointer(display_, window_, False, kPointerMask, GrabModeAsync, GrabModeAsync, None,
                                       None, CurrentTime)
            == GrabSuccess;
        if (pointerGrabbed_)
            connection_->setPointerHolder(window_);
    } else if (pointerGrabbed_) {
        if (connection_->pointerHolder() == window_) {
            XUngrabPointer(display_, CurrentTime);
            connection_->setPointerHolder(None);
        }
        pointerGrabbed_ = false;
    }
}

void X11Window::takeKeyboardFocus()
{
    if (connection_->broken())
        return;
    // Refused (BadMatch) while the window is not viewable: then the keys
    // simply stay where they are.
    X11ErrorTrap trap(display_);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
}

std::unique_ptr<NativeWindow> X11Window::openPopup(int x, int y, int width, int height, WindowListener& listener)
{
    if (connection_->broken() || width <= 0 || height <= 0)
        return nullptr;
    int rootX = 0;
    int rootY = 0;
    {
        X11ErrorTrap trap(display_);
        Window child = None;
        if (!XTranslateCoordinates(display_, window_, root_, x, y, &rootX, &rootY, &child) || trap.syncFailed())
            return nullptr;
    }
    std::unique_ptr<X11Window> popup(new X11Window(connection_, Kind::kPopup, root_, root_, listener));
    if (!popup->create(visual_, rootX, rootY, width, height))
        return nullptr;
    popup->grabForPopup();
    return popup;
}

void X11Window::grabForPopup()
{
    // Like any menu: every click, inside or out, comes to the pop-up, so a
    // click elsewhere can close it; the keys too, for its keyboard choice.
    X11ErrorTrap trap(display_);
    pointerGrabbed_ = XGrabPointer(display_, window_, False, kPointerMask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime)
        == GrabSuccess;
    if (pointerGrabbed_)
        connection_->setPointerHolder(window_);
    keyboardGrabbed_ = XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

void X11Window::handleEvent(XEvent& event)
{
    // Nothing here touches this window after a listener's call: the
    // listener may have destroyed it.
    switch (event.type) {
    case Expose:
        listener_.exposed({event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                           event.xexpose.y + event.xexpose.height});
        break;
    case ButtonPress:
        buttonPressed(event.xbutton);
        break;
    case ButtonRelease:
        buttonReleased(event.xbutton);
        break;
    case MotionNotify:
        listener_.mouseMoved(event.xmotion.x, event.xmotion.y, x11input::stateBits(event.xmotion.state));
        break;
    case KeyPress:
        keyPressed(event.xkey);
        break;
    case FocusOut:
        focusLeft(event.xfocus);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == window_)
            windowGone_ = true;
        break;
    case ClientMessage:
        if (dropTarget_) {
            X11ErrorTrap trap(display_); // the source may be gone
            dropTarget_->handleClientMessage(event.xclient);
        }
        break;
    case SelectionNotify:
        if (dropTarget_) {
            std::optional<DroppedFiles> files;
            {
                X11ErrorTrap trap(display_);
                files = dropTarget_->handleSelectionNotify(event.xselection);
            }
            if (files)
                listener_.filesDropped(files->x, files->y, files->paths);
        }
        break;
    default:
        break;
    }
}

void X11Window::buttonPressed(const XButtonEvent& event)
{
    const unsigned state = x11input::stateBits(event.state);
    // Buttons 4 and 5 are the wheel's notches; their releases mean nothing.
    if (event.button == Button4 || event.button == Button5) {
        listener_.wheel(event.x, event.y, event.button == Button4 ? 1.0f : -1.0f, state);
        return;
    }
    if (const unsigned button = x11input::buttonBit(event.button))
        listener_.mouseDown(event.x, event.y, state | button);
}

void X11Window::buttonReleased(const XButtonEvent& event)
{
    if (const unsigned button = x11input::buttonBit(event.button))
        listener_.mouseUp(event.x, event.y, x11input::stateBits(event.state) | button);
}

void X11Window::keyPressed(XKeyEvent& event)
{
    KeyEvent key;
    {
        // The first lookup fetches the keyboard's layout from the server.
        X11ErrorTrap trap(display_, X11ErrorTrap::End::kNoSync);
        key = x11input::keyPress(event);
    }
    // Copied first: the listener may close this window.
    Display* display = display_;
    const Window host = kind_ == Kind::kChild ? parent_ : None;
    XEvent forwarded;
    forwarded.xkey = event;
    if (listener_.keyDown(key) || host == None)
        return;
    // A key the editor has no use for is the host's (its transport, its
    // shortcuts): it goes on to the host's window as if we were not there.
    forwarded.xkey.window = host;
    forwarded.xkey.subwindow = None;
    X11ErrorTrap trap(display); // the host's window may be gone
    XSendEvent(display, host, True, KeyPressMask, &forwarded);
}

void X11Window::focusLeft(const XFocusChangeEvent& event)
{
    // Grabs move the focus only for a while (our own pop-up takes the keys
    // while it is open); focus moving inside us or to the pointer is no loss.
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab || event.detail == NotifyInferior
        || event.detail == NotifyPointer)
        return;
    listener_.focusLost();
}

} // namespace kit
