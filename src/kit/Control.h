#pragma once

#include "kit/View.h"

namespace kit {

class Control;
class DrawContext;

// Told when a control changes by the user's hand (never when the program
// sets a value). The draw context is the frame's; what is drawn into it
// reaches the screen at the next idle.
class ControlListener {
public:
    virtual ~ControlListener() = default;
    virtual void controlChanged(DrawContext* context, Control* control) = 0;
    // Bracket one edit by the user (a drag, a click, a wheel turn, a typed
    // value), so a host can record it as one touch and one undo step.
    virtual void controlBeginEdit(Control*) {}
    virtual void controlEndEdit(Control*) {}
};

// A view with a value 0..1, a default value, a tag that names what it
// controls and a listener for the user's changes.
class Control : public View {
public:
    Control(const Rect& rect, ControlListener* listener, int tag);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    float value() const { return value_; }
    // Clamped to 0..1; a change makes the control dirty. The listener is not told.
    virtual void setValue(float value);

    float defaultValue() const { return defaultValue_; }
    void setDefaultValue(float value);

    ControlListener* listener() const { return listener_; }
    void setListener(ControlListener* listener) { listener_ = listener; }

protected:
    // Tells the listener of a change the user made.
    void valueChanged();
    // Tell it where an edit of several changes begins and ends.
    void beginEdit();
    void endEdit();
    // A change that is a whole edit by itself.
    void changedInOneEdit();

private:
    ControlListener* listener_;
    int tag_;
    float value_ = 0.0f;
    float defaultValue_ = 0.5f;
};

} // namespace kit
