/*
 * Draws a line of text over a cached copy of the artwork; a new text only marks the label dirty
 * for the next draw.
 */
#include "editor/CaptionLabel.h"

CaptionLabel::CaptionLabel(const kit::Rect& rect, std::string text) : kit::ParamDisplay(rect), text(std::move(text))
{
    setFont(kit::fonts::arial9());
    setFontColour(kit::kWhite);
    setTextAlign(kit::TextAlign::kCentre);
    setMouseEnabled(false);
}

void CaptionLabel::draw(kit::DrawContext& context)
{
    // Painted first, so it also wipes the text of the previous draw.
    backgroundCache.draw(context, *this);
    context.drawText(text, rect(), *style().font, style().fontColour, style().align);
}

void CaptionLabel::setLabel(std::string newText)
{
    text = std::move(newText);
    setDirty();
}
