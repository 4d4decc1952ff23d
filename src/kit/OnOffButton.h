#pragma once

#include "kit/Bitmap.h"
#include "kit/Control.h"

#include <memory>

namespace kit {

// A switch between 0 and 1 drawn from a two-frame bitmap (top frame off,
// bottom frame on, whenever the value is not 0). Without a bitmap it draws
// nothing and is an invisible button over the artwork.
class OnOffButton : public Control {
public:
    OnOffButton(const Rect& rect, ControlListener* listener, int tag, std::shared_ptr<const Bitmap> bitmap = {});

    void draw(DrawContext& context) override;
    // A left click toggles.
    MouseResponse onMouseDown(Point where, unsigned buttons) override;

protected:
    // The button's own reaction to a click: toggle and tell the listener.
    void toggle();

private:
    std::shared_ptr<const Bitmap> bitmap_;
};

} // namespace kit
