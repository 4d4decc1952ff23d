#pragma once

#include "kit/NativeWindow.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A window backend without a window: it keeps the picture it was last shown
// and takes input from the caller. Tests drive the editor through it as a
// user would, and tools render pictures with it.

namespace kit::headless {

class HeadlessWindow : public NativeWindow {
public:
    HeadlessWindow(void* parent, int x, int y, int width, int height, WindowListener& listener,
                   HeadlessWindow* owner);
    ~HeadlessWindow() override;

    // NativeWindow
    void show(const PixelView& picture, const PixelRect& area) override;
    void processEvents() override;
    void captureMouse(bool captured) override;
    void takeKeyboardFocus() override;
    std::unique_ptr<NativeWindow> openPopup(int x, int y, int width, int height, WindowListener& listener) override;
    std::uintptr_t systemHandle() const override;

    void* parent() const { return parent_; }
    int x() const { return x_; } // relative to the owner's top-left corner (0 for a top-level window)
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isPopup() const { return isPopup_; }

    // The picture as shown so far (black where nothing was shown yet).
    std::uint32_t pixel(int x, int y) const;
    const std::vector<std::uint32_t>& picture() const { return picture_; }
    PixelView view() const { return {picture_.data(), width_, height_, width_}; }
    // Areas shown since the last clearShownAreas().
    const std::vector<PixelRect>& shownAreas() const { return shownAreas_; }
    void clearShownAreas() { shownAreas_.clear(); }

    bool isMouseCaptured() const { return mouseCaptured_; }
    bool hasKeyboardFocus() const { return keyboardFocus_; }

    // Input, queued and delivered by the next processEvents (the frame's idle).
    void mouseDown(int x, int y, unsigned state = kLeftButton);
    void mouseUp(int x, int y, unsigned state = kLeftButton);
    void mouseMove(int x, int y, unsigned state = 0);
    // Press and release at one place.
    void click(int x, int y, unsigned state = kLeftButton);
    // Press at (x0, y0), move in `steps` steps to (x1, y1), release there.
    void drag(int x0, int y0, int x1, int y1, unsigned state = kLeftButton, int steps = 4);
    void wheel(int x, int y, float distance, unsigned state = 0);
    void key(Key key, unsigned state = 0);
    void press(const KeyEvent& key);
    // One key press per character.
    void type(const std::string& text, unsigned state = 0);
    void drop(int x, int y, std::vector<std::string> paths);
    void expose(const PixelRect& area);
    void loseFocus();
    bool hasQueuedEvents() const { return !queue_.empty(); }

    // Pop-ups this window opened that are still open, oldest first.
    std::vector<HeadlessWindow*> popups() const;
    HeadlessWindow* lastPopup() const;
    // How many pop-ups this window ever opened.
    int popupsOpened() const { return popupsOpened_; }

private:
    void forget(HeadlessWindow* popup);

    void* parent_;
    int x_;
    int y_;
    int width_;
    int height_;
    WindowListener& listener_;
    HeadlessWindow* owner_;
    bool isPopup_;
    std::vector<std::uint32_t> picture_;
    std::vector<PixelRect> shownAreas_;
    std::deque<std::function<void(WindowListener&)>> queue_;
    std::vector<HeadlessWindow*> popups_;
    int popupsOpened_ = 0;
    bool mouseCaptured_ = false;
    bool keyboardFocus_ = false;
};

// The headless backend's window factory.
std::unique_ptr<NativeWindow> openHeadlessWindow(void* parent, int width, int height, WindowListener& listener);
// Makes it the kit's window factory, with a desktop of its own that scales
// by 1.0 unless told otherwise.
void install();
void setDesktopScale(float scale);
// The most recently opened top-level headless window that is still open, or null.
HeadlessWindow* lastWindow();

} // namespace kit::headless
