#include "kit/headless/HeadlessWindow.h"

#include <algorithm>

namespace kit::headless {

namespace {

// Top-level windows still open, oldest first; the user-interface thread alone touches it.
std::vector<HeadlessWindow*>& openWindows()
{
    static std::vector<HeadlessWindow*> windows;
    return windows;
}

} // namespace

// Negative sizes become 0 before picture_ is sized, since a negative int converted to std::size_t
// would ask for a huge buffer. The picture starts as opaque black, 0xff000000. isPopup_ is stored
// separately because owner_ may be nulled later, and the destructor must still know which list the
// window belongs to.
HeadlessWindow::HeadlessWindow(void* parent, int x, int y, int width, int height, WindowListener& listener,
                               HeadlessWindow* owner)
    : parent_(parent), x_(x), y_(y), width_(std::max(width, 0)), height_(std::max(height, 0)), listener_(listener),
      owner_(owner), isPopup_(owner != nullptr), picture_(static_cast<std::size_t>(width_) * height_, 0xff000000u)
{
    if (!isPopup_) openWindows().push_back(this);
}

HeadlessWindow::~HeadlessWindow()
{
    // Pop-ups that outlive their owner lose the pointer to it, so their own destructors skip
    // forget instead of calling into a dead window.
    for (HeadlessWindow* popup : popups_) popup->owner_ = nullptr;
    if (owner_) owner_->forget(this);
    if (!isPopup_) std::erase(openWindows(), this);
}

void HeadlessWindow::forget(HeadlessWindow* popup) { std::erase(popups_, popup); }

void HeadlessWindow::show(const PixelView& picture, const PixelRect& area)
{
    // Clips to the window and to the picture, so a picture smaller than the window leaves the rest
    // of picture_ as it was. The log below keeps the area as requested, unclipped.
    const int left = std::max({area.left, 0});
    const int top = std::max({area.top, 0});
    const int right = std::min({area.right, width_, picture.width});
    const int bottom = std::min({area.bottom, height_, picture.height});
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* source = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.stride;
        std::copy(source + left, source + right, picture_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + left);
    }
    shownAreas_.push_back(area);
}

void HeadlessWindow::processEvents()
{
    // Events a handler queues meanwhile wait for the next call, as a real
    // window system's would.
    auto events = std::move(queue_);
    // A moved-from deque has no guaranteed content, so it is emptied explicitly before handlers
    // can add to it.
    queue_.clear();
    for (auto& event : events) event(listener_);
}

void HeadlessWindow::captureMouse(bool captured) { mouseCaptured_ = captured; }

void HeadlessWindow::takeKeyboardFocus() { keyboardFocus_ = true; }

std::unique_ptr<NativeWindow> HeadlessWindow::openPopup(int x, int y, int width, int height, WindowListener& listener)
{
    auto popup = std::make_unique<HeadlessWindow>(parent_, x, y, width, height, listener, this);
    // The caller owns the pop-up; this plain pointer stays valid because the pop-up's destructor
    // removes it through forget. The counter below is not lowered then.
    popups_.push_back(popup.get());
    ++popupsOpened_;
    return popup;
}

std::uintptr_t HeadlessWindow::systemHandle() const
{
    // No window system: a stand-in that tells windows apart.
    return reinterpret_cast<std::uintptr_t>(this);
}

std::uint32_t HeadlessWindow::pixel(int x, int y) const
{
    // Outside the window the answer is 0, unlike the 0xff000000 of a pixel not shown yet.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return picture_[static_cast<std::size_t>(y) * width_ + x];
}

void HeadlessWindow::mouseDown(int x, int y, unsigned state)
{
    queue_.push_back([=](WindowListener& l) { l.mouseDown(x, y, state); });
}

void HeadlessWindow::mouseUp(int x, int y, unsigned state)
{
    queue_.push_back([=](WindowListener& l) { l.mouseUp(x, y, state); });
}

void HeadlessWindow::mouseMove(int x, int y, unsigned state)
{
    queue_.push_back([=](WindowListener& l) { l.mouseMoved(x, y, state); });
}

void HeadlessWindow::click(int x, int y, unsigned state)
{
    mouseDown(x, y, state);
    mouseUp(x, y, state);
}

void HeadlessWindow::drag(int x0, int y0, int x1, int y1, unsigned state, int steps)
{
    // At least one move is queued, which also keeps the division below from dividing by zero.
    steps = std::max(steps, 1);
    mouseDown(x0, y0, state);
    // Multiplying before dividing makes the last move land exactly on the end point: from 0 to 10
    // in 4 steps gives 2, 5, 7, 10.
    for (int i = 1; i <= steps; ++i) mouseMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, state);
    mouseUp(x1, y1, state);
}

void HeadlessWindow::wheel(int x, int y, float distance, unsigned state)
{
    queue_.push_back([=](WindowListener& l) { l.wheel(x, y, distance, state); });
}

void HeadlessWindow::key(Key key, unsigned state)
{
    const KeyEvent press{key, 0, state};
    queue_.push_back([=](WindowListener& l) { l.keyDown(press); });
}

void HeadlessWindow::press(const KeyEvent& key)
{
    queue_.push_back([=](WindowListener& l) { l.keyDown(key); });
}

void HeadlessWindow::type(const std::string& text, unsigned state)
{
    // Goes byte by byte, so a character encoded in several bytes arrives as several key presses.
    for (char c : text) {
        const KeyEvent press{Key::kCharacter, c, state};
        queue_.push_back([=](WindowListener& l) { l.keyDown(press); });
    }
}

void HeadlessWindow::drop(int x, int y, std::vector<std::string> paths)
{
    queue_.push_back([x, y, paths = std::move(paths)](WindowListener& l) { l.filesDropped(x, y, paths); });
}

void HeadlessWindow::expose(const PixelRect& area)
{
    queue_.push_back([=](WindowListener& l) { l.exposed(area); });
}

void HeadlessWindow::loseFocus()
{
    // The flag changes at once, but the listener hears of it only at the next processEvents.
    keyboardFocus_ = false;
    queue_.push_back([](WindowListener& l) { l.focusLost(); });
}

std::vector<HeadlessWindow*> HeadlessWindow::popups() const { return popups_; }

HeadlessWindow* HeadlessWindow::lastPopup() const { return popups_.empty() ? nullptr : popups_.back(); }

std::unique_ptr<NativeWindow> openHeadlessWindow(void* parent, int width, int height, WindowListener& listener)
{
    return std::make_unique<HeadlessWindow>(parent, 0, 0, width, height, listener, nullptr);
}

namespace {

float headlessDesktopScale = 1.0f;

float desktopScaleOfHeadless(void*) { return headlessDesktopScale; }

} // namespace

void install()
{
    setWindowFactory(&openHeadlessWindow);
    setDesktopScaleProbe(&desktopScaleOfHeadless);
}

void setDesktopScale(float scale) { headlessDesktopScale = scale; }

HeadlessWindow* lastWindow() { return openWindows().empty() ? nullptr : openWindows().back(); }

} // namespace kit::headless
