#include "kit/OnOffButton.h"

#include "kit/DrawContext.h"

namespace kit {

OnOffButton::OnOffButton(const Rect& rect, ControlListener* listener, int tag, std::shared_ptr<const Bitmap> bitmap)
    : Control(rect, listener, tag), bitmap_(std::move(bitmap))
{
}

void OnOffButton::draw(DrawContext& context)
{
    if (!bitmap_) return;
    // The bitmap holds both frames at the context's scale.
    const int frameHeight = bitmap_->height() / 2;
    context.drawBitmapFromDevice(*bitmap_, rect(), {0, value() != 0.0f ? frameHeight : 0});
}

MouseResponse OnOffButton::onMouseDown(Point, unsigned buttons)
{
    if (!(buttons & kLeftButton)) return MouseResponse::kIgnored;
    toggle();
    return MouseResponse::kHandled;
}

void OnOffButton::toggle()
{
    setValue(value() != 0.0f ? 0.0f : 1.0f);
    changedInOneEdit();
}

} // namespace kit
