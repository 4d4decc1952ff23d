#pragma once

class kestu;

// The MIDI-learn side of a click on a learnable control. While the plug-in
// is learning, a click names the control's parameter instead of editing it:
// the left button selects it for learning, the right button forgets its
// controller bindings.
class LearnClick {
public:
    // learnSelectIndex is the plug-in's select command; the mode is the index
    // before it and the forget command the one after.
    LearnClick(kestu* plugIn, int learnSelectIndex);

    // True when the plug-in is learning; the click has then been used (or,
    // with neither button, ignored) and the control must not change.
    bool handle(int tag, unsigned buttons) const;

private:
    kestu* plugIn;
    int learnSelectIndex;
    int learnForgetIndex;
};
