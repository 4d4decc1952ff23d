/*
 * Moves views and provides default input handlers that use nothing, so a subclass overrides just
 * what it needs.
 */
#include "kit/View.h"

#include "kit/Frame.h"

namespace kit {

void View::setRect(const Rect& rect)
{
    if (rect == rect_) return;
    // Without a frame there is nothing to invalidate, and only the stored rectangle changes.
    if (frame_) {
        frame_->invalidate(rect_);
        frame_->invalidate(rect);
    }
    rect_ = rect;
    dirty_ = true;
}

MouseResponse View::onMouseDown(Point, unsigned) { return MouseResponse::kIgnored; }

void View::onMouseMoved(Point, unsigned) {}

void View::onMouseUp(Point, unsigned) {}

bool View::onWheel(Point, float, unsigned) { return false; }

bool View::onKeyDown(const KeyEvent&) { return false; }

} // namespace kit
