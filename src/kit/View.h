#pragma once

#include "kit/Geometry.h"
#include "kit/NativeWindow.h"

namespace kit {

class DrawContext;
class Frame;

// What a view did with a mouse press.
enum class MouseResponse {
    kIgnored, // not for this view
    kHandled, // used; nothing follows
    kTrack,   // used; the view gets the moves and the release, even outside the window
};

// A rectangle of the frame that draws itself and may take input. Views are
// drawn at the frame's idle, and only while dirty; positions are in frame
// pixels.
class View {
public:
    explicit View(const Rect& rect) : rect_(rect) {}
    virtual ~View() = default;

    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const Rect& rect() const { return rect_; }
    // Moving or resizing redraws both the old and the new place.
    void setRect(const Rect& rect);

    // The frame the view sits in; null until added to one.
    Frame* frame() const { return frame_; }

    // Draws the whole view; the context's clip limits what actually changes.
    virtual void draw(DrawContext& context) { (void)context; }

    bool isDirty() const { return dirty_; }
    // A dirty view is redrawn at the next idle, not before.
    void setDirty(bool dirty = true) { dirty_ = dirty; }

    // A view that is not mouse-enabled lets clicks and the wheel pass.
    bool isMouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }

    // `buttons` holds the pressed buttons and the modifier keys (ButtonState bits).
    virtual MouseResponse onMouseDown(Point where, unsigned buttons);
    // Only while tracking a press (kTrack).
    virtual void onMouseMoved(Point where, unsigned buttons);
    virtual void onMouseUp(Point where, unsigned buttons);
    // True when the wheel was used. `distance` is in notches, positive up.
    virtual bool onWheel(Point where, float distance, unsigned buttons);
    // Keys reach the frame's focus view only.
    virtual bool onKeyDown(const KeyEvent& key);
    // The view stops being the focus view (a click elsewhere, the window
    // lost the keys).
    virtual void onFocusLost() {}

private:
    friend class Frame;

    Rect rect_;
    Frame* frame_ = nullptr;
    bool dirty_ = true;
    bool mouseEnabled_ = true;
};

} // namespace kit
