#include "kit/x11/EmbeddingHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <thread>

namespace kit::testing {

namespace {

std::atomic<int> hostErrors{0};
XErrorHandler previousHandler = nullptr;

// Xlib ignores the return value. Counting replaces Xlib's default handler, which would end the
// process at the first error.
int countHostError(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

// Xvfb has no window manager: a mapped top-level shows at once, but the
// server still has to handle the map before the window can be drawn to.
void waitUntilViewable(Display* display, Window window)
{
    // At most 200 tries with 5 ms between them, so about one second.
    for (int tries = 0; tries < 200; ++tries) {
        XWindowAttributes attributes = {};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

std::unique_ptr<EmbeddingHost> EmbeddingHost::open(const Options& options)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        // No EmbeddingHost owns the connection yet, so it is closed by hand; from the constructor
        // call on, the destructor does it.
        XCloseDisplay(display);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used. It also installs the error
    // handler, so errors from creating the window are counted.
    std::unique_ptr<EmbeddingHost> host(new EmbeddingHost(display));

    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    if (options.depth != 0 && options.depth != depth) {
        XVisualInfo info = {};
        // On failure the host is destroyed with parent_ and colormap_ still 0, and its destructor
        // skips both.
        if (!XMatchVisualInfo(display, screen, options.depth, TrueColor, &info))
            return nullptr;
        visual = info.visual;
        depth = info.depth;
    }
    // A window whose visual or depth differs from the root's cannot inherit the root's colormap or
    // border. Without its own colormap and border pixel, creating a 32-bit parent would fail with
    // BadMatch.
    host->colormap_ = XCreateColormap(display, root, visual, AllocNone);
    XSetWindowAttributes attributes = {};
    attributes.colormap = host->colormap_;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0x404040;
    attributes.event_mask = KeyPressMask | ExposureMask;
    host->parent_ = XCreateWindow(display, root, options.x, options.y, static_cast<unsigned>(options.width),
                                  static_cast<unsigned>(options.height), 0, depth, InputOutput, visual,
                                  CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, host->parent_);
    XSync(display, False);
    waitUntilViewable(display, host->parent_);
    return host;
}

EmbeddingHost::EmbeddingHost(Display* display) : display_(display)
{
    // The count starts again with each host and stays readable through errorsSeen() after the host
    // is gone.
    hostErrors = 0;
    previousHandler = XSetErrorHandler(&countHostError);
}

EmbeddingHost::~EmbeddingHost()
{
    if (parent_ != None)
        XDestroyWindow(display_, parent_);
    if (colormap_ != None)
        XFreeColormap(display_, colormap_);
    // Makes the server answer the requests above while the counting handler is still in place, so
    // errors from the teardown are counted too.
    XSync(display_, False);
    XCloseDisplay(display_);
    XSetErrorHandler(previousHandler);
}

std::uintptr_t EmbeddingHost::embeddedWindow() const
{
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    std::uintptr_t first = 0;
    // The server lists children from the bottom of the stack to the top, so children[0] is the
    // lowest one.
    if (XQueryTree(display_, parent_, &root, &parent, &children, &count) && count > 0)
        first = children[0];
    if (children != nullptr)
        XFree(children);
    return first;
}

int EmbeddingHost::errorsSeen()
{
    return hostErrors;
}

std::vector<std::uint32_t> EmbeddingHost::readPixels(std::uintptr_t window, const PixelRect& area) const
{
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(display_, static_cast<Window>(window), area.left, area.top,
                              static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), AllPlanes,
                              ZPixmap);
    // The empty result has the wrong size for comparePixels(), which then reports the whole area
    // as different.
    if (image == nullptr)
        return pixels;
    pixels.reserve(static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()));
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return pixels;
}

std::pair<int, int> EmbeddingHost::rootPosition(std::uintptr_t window) const
{
    int x = 0;
    int y = 0;
    Window child = None;
    // Translates the window's own corner (0, 0) to the root, which also works for a window nested
    // in others.
    XTranslateCoordinates(display_, static_cast<Window>(window), DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y};
}

std::pair<int, int> EmbeddingHost::sizeOf(std::uintptr_t window) const
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, static_cast<Window>(window), &attributes) == 0)
        return {0, 0};
    return {attributes.width, attributes.height};
}

void EmbeddingHost::movePointer(std::uintptr_t window, int x, int y)
{
    // XTest takes screen positions. For a window at (40, 30), the point (10, 5) becomes (50, 35).
    const auto [left, top] = rootPosition(window);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), left + x, top + y, CurrentTime);
    sync();
}

void EmbeddingHost::pressButton(unsigned button)
{
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    sync();
}

void EmbeddingHost::releaseButton(unsigned button)
{
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    sync();
}

void EmbeddingHost::clickButton(unsigned button)
{
    pressButton(button);
    releaseButton(button);
}

// Looks in the server's keyboard first, then among keys added earlier, and only then takes over an
// unused key. Returns 0 when no key is free, which is no valid key code, as those start at 8.
unsigned char EmbeddingHost::keycodeFor(unsigned long key)
{
    if (const KeyCode code = XKeysymToKeycode(display_, key))
        return code;
    if (const auto added = addedKeys_.find(key); added != addedKeys_.end())
        return added->second;
    // A symbol the server's keyboard lacks (é on a US layout): give it a
    // key nobody uses, as a user's own layout would have.
    int lowest = 0;
    int highest = 0;
    XDisplayKeycodes(display_, &lowest, &highest);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(lowest), highest - lowest + 1, &perCode);
    KeyCode spare = 0;
    // Searches from the highest code down for a key with no symbol in any of its perCode columns.
    // With lowest 8 and perCode 7, the entries of code 10 start at index 14.
    for (int code = highest; code >= lowest && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - lowest) * perCode + i] == NoSymbol;
        if (empty)
            spare = static_cast<KeyCode>(code);
    }
    XFree(map);
    if (spare != 0) {
        // The same symbol with and without Shift, so a held Shift does not change what the key
        // types.
        KeySym symbols[2] = {key, key};
        XChangeKeyboardMapping(display_, spare, 2, symbols, 1);
        sync();
        // Remembered so that the release uses the same code as the press, and a second use does
        // not take another spare key.
        addedKeys_[key] = spare;
    }
    return spare;
}

void EmbeddingHost::pressKey(unsigned long key)
{
    XTestFakeKeyEvent(display_, keycodeFor(key), True, CurrentTime);
    sync();
}

void EmbeddingHost::releaseKey(unsigned long key)
{
    XTestFakeKeyEvent(display_, keycodeFor(key), False, CurrentTime);
    sync();
}

void EmbeddingHost::tapKey(unsigned long key, const std::vector<unsigned long>& held)
{
    for (unsigned long modifier : held)
        pressKey(modifier);
    pressKey(key);
    releaseKey(key);
    // Released in reverse, as fingers would: Control then Shift held means Shift is let go first.
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        releaseKey(*modifier);
}

void EmbeddingHost::sync() const
{
    // False keeps events that are already queued instead of throwing them away.
    XSync(display_, False);
}

bool EmbeddingHost::pumpUntil(const std::function<void()>& idle, const std::function<bool()>& done,
                              std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // idle runs before the first check and done is tested before the deadline, so even a zero
        // timeout gives the editor one turn.
        idle();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Walks the area row by row and keeps the details of the first difference, the topmost one and
// leftmost in its row. `expected` is indexed by position in the whole picture, `actual` from the
// area's corner: for an area 4 wide starting at (10, 20), the point (12, 21) is entry 1 * 4 + 2 =
// 6.
PixelDifference comparePixels(const PixelView& expected, const PixelRect& area,
                              const std::vector<std::uint32_t>& actual)
{
    PixelDifference difference;
    const std::size_t needed = static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height());
    if (actual.size() != needed) {
        // With the wrong number of pixels no comparison is possible, so all count as different and
        // firstX and firstY stay -1.
        difference.count = static_cast<int>(needed);
        return difference;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t want = expected.pixels[static_cast<std::ptrdiff_t>(y) * expected.stride + x] & 0xffffff;
            const std::uint32_t got =
                actual[static_cast<std::size_t>(y - area.top) * static_cast<std::size_t>(area.width())
                       + static_cast<std::size_t>(x - area.left)]
                & 0xffffff;
            if (want == got)
                continue;
            if (difference.count++ == 0) {
                difference.firstX = x;
                difference.firstY = y;
                difference.expected = want;
                difference.actual = got;
            }
        }
    }
    return difference;
}

} // namespace kit::testing
