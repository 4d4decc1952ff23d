#pragma once

// Told of the clicks on learnable controls while the plug-in is learning.
class LearnClickListener {
public:
    virtual ~LearnClickListener() = default;
    // Read at every click: learning may have been switched in another
    // instance's editor, the map being the process's.
    virtual bool isLearning() const = 0;
    // The left button names the parameter to learn, the right one forgets
    // its controller bindings.
    virtual void learnClicked(int tag, bool forget) = 0;
};

// The MIDI-learn side of a click on a learnable control. While the plug-in
// is learning, a click names the control's parameter instead of editing it.
class LearnClick {
public:
    explicit LearnClick(LearnClickListener* listener) : listener(listener) {}

    // True when the plug-in is learning; the click has then been used (or,
    // with neither button, ignored) and the control must not change.
    bool handle(int tag, unsigned buttons) const;

private:
    LearnClickListener* listener;
};
