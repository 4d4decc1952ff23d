#include "kit/AnimatedKnob.h"

#include "kit/DrawContext.h"

#include <algorithm>

namespace kit {

namespace {

// The bits compared for an exact combination; others in the button word are ignored.
constexpr unsigned kButtonsAndModifiers = kLeftButton | kMiddleButton | kRightButton | kShift | kControl | kAlt;

} // namespace

// Count and height are kept at 1 or more because currentFrame divides by the height and needs a
// last frame of at least 0.
AnimatedKnob::AnimatedKnob(const Rect& rect, ControlListener* listener, int tag, int frameCount, int frameHeight,
                           std::shared_ptr<const Bitmap> bitmap, Point bitmapOffset)
    : Control(rect, listener, tag), bitmap_(std::move(bitmap)), bitmapOffset_(bitmapOffset),
      frameCount_(std::max(frameCount, 1)), frameHeight_(std::max(frameHeight, 1))
{
}

int AnimatedKnob::currentFrame() const
{
    // Truncation holds a frame until the next is fully reached: with 101 frames of height 40,
    // 0.999 gives offset 3996 and frame 99.
    const int offset = static_cast<int>(value() * static_cast<float>(frameCount_ - 1) * static_cast<float>(frameHeight_));
    return std::clamp(offset / frameHeight_, 0, frameCount_ - 1);
}

AnimatedKnob::~AnimatedKnob()
{
    if (dragging_) endEdit();
}

void AnimatedKnob::draw(DrawContext& context)
{
    if (!bitmap_) return;
    context.drawBitmapFrame(*bitmap_, currentFrame(), frameHeight_, rect(), bitmapOffset_);
}

MouseResponse AnimatedKnob::onMouseDown(Point where, unsigned buttons)
{
    if (!(buttons & kLeftButton)) return MouseResponse::kIgnored;
    if ((buttons & kButtonsAndModifiers) == (kLeftButton | kControl)) {
        setValue(defaultValue());
        changedInOneEdit();
        return MouseResponse::kHandled;
    }
    beginEdit();
    startDrag(where, buttons);
    return MouseResponse::kTrack;
}

void AnimatedKnob::startDrag(Point where, unsigned buttons)
{
    dragging_ = true;
    dragStart_ = where;
    dragStartValue_ = value();
    dragFine_ = (buttons & kShift) != 0;
}

void AnimatedKnob::onMouseMoved(Point where, unsigned buttons)
{
    if (!dragging_) return;
    // Pressing or letting go of Shift mid-drag goes on from where the knob is.
    if (((buttons & kShift) != 0) != dragFine_) {
        // Without a new anchor the changed range would apply to the whole distance so far and the
        // knob would jump.
        startDrag(where, buttons);
        return;
    }
    const float range = static_cast<float>(kRangeInPixels) * (dragFine_ ? zoomFactor_ : 1.0f);
    // Screen y grows downwards, hence the swapped order; 20 pixels right and 30 up make 50, or
    // 0.25 of the range.
    const int distance = (where.x - dragStart_.x) + (dragStart_.y - where.y);
    const float wanted = dragStartValue_ + static_cast<float>(distance) / range;
    // Past an end the drag starts over there, so turning back moves at once.
    if (wanted < 0.0f || wanted > 1.0f) {
        dragStart_ = where;
        dragStartValue_ = std::clamp(wanted, 0.0f, 1.0f);
    }
    const float before = value();
    setValue(wanted);
    // Compared after setValue has clamped, so pushing on against an end sends no notice.
    if (value() != before) valueChanged();
}

void AnimatedKnob::onMouseUp(Point where, unsigned buttons)
{
    // Where the button was let go counts, even if the window system merged
    // the last moves into the release.
    onMouseMoved(where, buttons);
    if (dragging_) {
        dragging_ = false;
        endEdit();
    }
}

bool AnimatedKnob::onWheel(Point, float distance, unsigned buttons)
{
    const float step = (buttons & kShift) ? 0.01f : 0.1f;
    const float before = value();
    setValue(before + distance * step);
    if (value() != before) changedInOneEdit();
    return true;
}

} // namespace kit
