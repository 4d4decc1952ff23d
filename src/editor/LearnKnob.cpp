#include "editor/LearnKnob.h"

LearnKnob::LearnKnob(LearnClickListener* learn, const kit::Rect& rect, kit::ControlListener* listener,
                     int tag, int frameCount, int frameHeight, std::shared_ptr<const kit::Bitmap> bitmap,
                     kit::Point bitmapOffset)
    : kit::AnimatedKnob(rect, listener, tag, frameCount, frameHeight, std::move(bitmap), bitmapOffset),
      learnClick(learn)
{
}

kit::MouseResponse LearnKnob::onMouseDown(kit::Point where, unsigned buttons)
{
    // Must come before the base class call, which would otherwise start its own handling of a
    // press already used for learning.
    if (learnClick.handle(tag(), buttons))
        return kit::MouseResponse::kHandled;
    return kit::AnimatedKnob::onMouseDown(where, buttons);
}
