/*
 * Switches one control between a small invisible hot area and a large modal picture. The value
 * doubles as the open flag, and the control's rectangle changes with it, so drawing uses whichever
 * rectangle is in force. Both directions finish their state changes before telling the listener.
 */
#include "kit/SplashScreen.h"

#include "kit/DrawContext.h"
#include "kit/Frame.h"

namespace kit {

SplashScreen::SplashScreen(const Rect& hotArea, ControlListener* listener, int tag,
                           std::shared_ptr<const Bitmap> picture, const Rect& displayRect, Point pictureOffset)
    : Control(hotArea, listener, tag), hotArea_(hotArea), displayRect_(displayRect), picture_(std::move(picture)),
      pictureOffset_(pictureOffset)
{
}

void SplashScreen::draw(DrawContext& context)
{
    if (!isOpen()) return;
    if (picture_)
        context.drawBitmap(*picture_, rect(), pictureOffset_);
    else
        context.fillRect(rect(), kWhite);
}

MouseResponse SplashScreen::onMouseDown(Point, unsigned buttons)
{
    if (!isMouseEnabled() || !(buttons & kLeftButton)) return MouseResponse::kIgnored;
    toggle();
    return MouseResponse::kHandled;
}

void SplashScreen::toggle()
{
    if (isOpen())
        closeSplash();
    else
        openSplash();
}

void SplashScreen::openSplash()
{
    setValue(1.0f);
    setRect(displayRect_);
    if (frame()) frame()->setModalView(this);
    setDirty();
    valueChanged();
}

void SplashScreen::closeSplash()
{
    setValue(0.0f);
    setRect(hotArea_);
    if (frame()) {
        frame()->setModalView(nullptr);
        // The picture may have covered any number of other views, so the whole frame is redrawn,
        // not just this rectangle.
        frame()->invalidateAll();
    }
    valueChanged();
}

} // namespace kit
