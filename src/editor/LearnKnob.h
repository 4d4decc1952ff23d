#pragma once

#include "editor/LearnClick.h"
#include "kit/AnimatedKnob.h"

// A knob that, while the plug-in is learning, names its parameter to MIDI
// learn on a click instead of turning. The wheel still turns it.
class LearnKnob : public kit::AnimatedKnob {
public:
    LearnKnob(LearnClickListener* learn, const kit::Rect& rect, kit::ControlListener* listener, int tag,
              int frameCount, int frameHeight, std::shared_ptr<const kit::Bitmap> bitmap,
              kit::Point bitmapOffset = {});

    kit::MouseResponse onMouseDown(kit::Point where, unsigned buttons) override;

private:
    LearnClick learnClick;
};
