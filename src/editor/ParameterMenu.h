#pragma once

#include "editor/CaptionMenu.h"
#include "editor/LearnClick.h"

// The menu of a choice parameter: shows its current entry, pops up with the
// current entry checked, and while the plug-in is learning names its
// parameter to MIDI learn on a click instead of popping up.
class ParameterMenu : public CaptionMenu {
public:
    ParameterMenu(LearnClickListener* learn, const kit::Rect& rect, kit::ControlListener* listener,
                  int tag);

    kit::MouseResponse onMouseDown(kit::Point where, unsigned buttons) override;
    // The entry the synth plays for the value, which for a value between
    // two entries (host automation, a swept controller) is the one its
    // display names, not the nearest.
    void setFromParameter(float value) override;

private:
    LearnClick learnClick;
};
