#pragma once

#include "kit/OnOffButton.h"

// An on/off switch drawn as an LED that only its lit part switches: a click
// on the LED's rim or the space around it changes nothing.
class LedSwitch : public kit::OnOffButton {
public:
    // innerArea is relative to the control's top-left corner.
    LedSwitch(const kit::Rect& rect, const kit::Rect& innerArea, kit::ControlListener* listener, int tag,
              std::shared_ptr<const kit::Bitmap> bitmap);

    kit::MouseResponse onMouseDown(kit::Point where, unsigned buttons) override;

private:
    kit::Rect innerArea;
};
