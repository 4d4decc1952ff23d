/*
 * Draws one line of text in a filled, framed box and lets the mouse pass through.
 */
#include "kit/ParamDisplay.h"

namespace kit {

ParamDisplay::ParamDisplay(const Rect& rect, ControlListener* listener, int tag) : Control(rect, listener, tag)
{
    setMouseEnabled(false);
}

void ParamDisplay::setText(std::string text)
{
    // Setting the same text again costs no redraw, so callers may repeat it freely.
    if (text == text_) return;
    text_ = std::move(text);
    setDirty();
}

void ParamDisplay::draw(DrawContext& context)
{
    context.fillRect(rect(), style_.backColour);
    context.frameRect(rect(), style_.frameColour);
    context.drawText(text_, rect(), *style_.font, style_.fontColour, style_.align);
}

} // namespace kit
