#pragma once

#include "kit/Geometry.h"
#include "kit/NativeWindow.h"

namespace kit {

class DrawContext;
class Frame;

// A window above the frame with its own picture and its own input (a
// pop-up menu). The frame owns the open pop-up, processes its events and
// redraws it at idle; a pop-up that closes itself is destroyed by the frame
// once the event that closed it is handled.
class Popup : public WindowListener {
public:
    Popup(int width, int height) : width_(width), height_(height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    virtual void draw(DrawContext& context) = 0;
    bool isDirty() const { return dirty_; }
    void setDirty(bool dirty = true) { dirty_ = dirty; }

    void close() { closed_ = true; }
    bool isClosed() const { return closed_; }

    // Defaults: nothing happens.
    void mouseDown(int x, int y, unsigned state) override;
    void mouseUp(int x, int y, unsigned state) override;
    void mouseMoved(int x, int y, unsigned state) override;
    void wheel(int x, int y, float distance, unsigned state) override;
    bool keyDown(const KeyEvent& key) override;
    void filesDropped(int x, int y, const std::vector<std::string>& paths) override;
    void exposed(const PixelRect& area) override;
    // A pop-up that loses the keys closes.
    void focusLost() override;

private:
    int width_;
    int height_;
    bool dirty_ = true;
    bool closed_ = false;
};

} // namespace kit
