#pragma once

#include "kit/Bitmap.h"
#include "kit/Control.h"

#include <memory>

namespace kit {

// A knob drawn from a strip of frames, one per position, stacked vertically.
// Dragging is linear: moving up or to the right raises the value, 200 pixels
// for the whole range, zoomFactor times as many while Shift is held. Ctrl
// with the left button sets the default value; the wheel moves 0.1 of the
// range per notch, 0.01 with Shift.
class AnimatedKnob : public Control {
public:
    static constexpr int kRangeInPixels = 200;

    AnimatedKnob(const Rect& rect, ControlListener* listener, int tag, int frameCount, int frameHeight,
                 std::shared_ptr<const Bitmap> bitmap, Point bitmapOffset = {});
    // A drag cut short (the editor closing under the mouse) still ends its edit.
    ~AnimatedKnob() override;

    void setZoomFactor(float factor) { zoomFactor_ = factor > 0.0f ? factor : 1.0f; }
    float zoomFactor() const { return zoomFactor_; }

    int frameCount() const { return frameCount_; }
    int frameHeight() const { return frameHeight_; }
    // The frame shown for the current value: the largest k with
    // k × frameHeight not above int(value × (frameCount - 1) × frameHeight).
    int currentFrame() const;

    void draw(DrawContext& context) override;
    MouseResponse onMouseDown(Point where, unsigned buttons) override;
    void onMouseMoved(Point where, unsigned buttons) override;
    void onMouseUp(Point where, unsigned buttons) override;
    bool onWheel(Point where, float distance, unsigned buttons) override;

private:
    void startDrag(Point where, unsigned buttons);

    std::shared_ptr<const Bitmap> bitmap_;
    Point bitmapOffset_;
    int frameCount_;
    int frameHeight_;
    float zoomFactor_ = 1.0f;

    bool dragging_ = false;
    Point dragStart_;
    float dragStartValue_ = 0.0f;
    bool dragFine_ = false;
};

} // namespace kit
