#include "kit/Control.h"

#include "kit/Frame.h"

namespace kit {

namespace {

float clampUnit(float value)
{
    if (!(value >= 0.0f)) return 0.0f; // NaN too
    return value > 1.0f ? 1.0f : value;
}

} // namespace

Control::Control(const Rect& rect, ControlListener* listener, int tag) : View(rect), listener_(listener), tag_(tag) {}

void Control::setValue(float value)
{
    value = clampUnit(value);
    // An unchanged value causes no redraw.
    if (value == value_) return;
    value_ = value;
    setDirty();
}

void Control::setDefaultValue(float value) { defaultValue_ = clampUnit(value); }

void Control::valueChanged()
{
    // A control outside a frame passes a null context, so listeners must check for it.
    if (listener_) listener_->controlChanged(frame() ? &frame()->drawContext() : nullptr, this);
}

void Control::beginEdit()
{
    if (listener_) listener_->controlBeginEdit(this);
}

void Control::endEdit()
{
    if (listener_) listener_->controlEndEdit(this);
}

void Control::changedInOneEdit()
{
    beginEdit();
    valueChanged();
    endEdit();
}

} // namespace kit
