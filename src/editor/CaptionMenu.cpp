/*
 * Shows a menu as plain text over the artwork and converts between its current entry and a
 * parameter value, using entry index / scale in both directions.
 */
#include "editor/CaptionMenu.h"

#include "editor/ValueTransforms.h"

CaptionMenu::CaptionMenu(const kit::Rect& rect, kit::ControlListener* listener, int tag, bool showCurrentEntry,
                         std::string caption)
    : kit::OptionMenu(rect, listener, tag), caption_(std::move(caption)), showCurrentEntry(showCurrentEntry)
{
    setFont(kit::fonts::arial9());
    setFontColour(kit::kWhite);
    setTextAlign(kit::TextAlign::kCentre);
    setPopupCorner(PopupCorner::kTopLeft);
}

void CaptionMenu::draw(kit::DrawContext& context)
{
    backgroundCache.draw(context, *this);
    const std::string& text = showCurrentEntry ? entry(currentIndex()) : caption_;
    if (!text.empty())
        context.drawText(text, rect(), *style().font, style().fontColour, style().align);
}

void CaptionMenu::setFromParameter(float value)
{
    // An empty menu ignores the value: there is no entry to clamp to.
    if (entryCount() > 0)
        setCurrent(transforms::menuEntryOf(value, scale, entryCount()));
}

float CaptionMenu::parameterValue() const
{
    // With scale 100, entry 2 gives 0.02, which setFromParameter maps back to entry 2.
    return static_cast<float>(currentIndex()) / scale;
}
