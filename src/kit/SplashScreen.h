#pragma once

#include "kit/Bitmap.h"
#include "kit/Control.h"

#include <memory>

namespace kit {

// A hot area that, clicked with the left button, opens a picture over the
// frame as its modal view (value 1, rectangle = the display rectangle); a
// left click inside the open picture closes it again (value 0, rectangle =
// the hot area) and the whole frame is redrawn. The listener hears both.
class SplashScreen : public Control {
public:
    SplashScreen(const Rect& hotArea, ControlListener* listener, int tag, std::shared_ptr<const Bitmap> picture,
                 const Rect& displayRect, Point pictureOffset = {});

    const Rect& hotArea() const { return hotArea_; }
    const Rect& displayRect() const { return displayRect_; }
    const std::shared_ptr<const Bitmap>& picture() const { return picture_; }
    Point pictureOffset() const { return pictureOffset_; }
    bool isOpen() const { return value() != 0.0f; }

    // The picture while open (a white box without one); nothing while closed.
    void draw(DrawContext& context) override;
    // Left button: open when closed, close when open.
    MouseResponse onMouseDown(Point where, unsigned buttons) override;

protected:
    // The splash's own click behaviour, for classes that handle some clicks first.
    void toggle();
    void openSplash();
    void closeSplash();

private:
    Rect hotArea_;
    Rect displayRect_;
    std::shared_ptr<const Bitmap> picture_;
    Point pictureOffset_;
};

} // namespace kit
