/*
 * Draws the open splash with its credit lines and sends clicks on links to the web browser. Each
 * draw lays the lines out again for the current rectangle and stores the resulting link areas,
 * which onMouseDown then tests, so a link answers clicks only after it has been drawn. Clicks
 * outside the links go on to SplashScreen.
 */
#include "editor/CreditsSplash.h"

#include "kit/DrawContext.h"
#include "kit/Font.h"
#include "platform/WebBrowser.h"

CreditsSplash::CreditsSplash(const kit::Rect& hotArea, kit::ControlListener* listener, int tag,
                             std::shared_ptr<const kit::Bitmap> picture, const kit::Rect& displayRect,
                             kit::Point pictureOffset, kit::Point textOffset, int textAreaHeight)
    : SplashScreen(hotArea, listener, tag, std::move(picture), displayRect, pictureOffset), textOffset_(textOffset),
      textAreaHeight_(textAreaHeight)
{
}

void CreditsSplash::addLine(std::string text)
{
    lines_.push_back(std::move(text));
    setDirty();
}

void CreditsSplash::draw(kit::DrawContext& context)
{
    // Returning here leaves linkAreas_ and the dirty mark as they were.
    if (!isOpen())
        return;
    SplashScreen::draw(context); // the picture, or a white box without one

    const kit::Font& font = kit::fonts::arial11();
    const kit::Rect& shown = rect();
    const credits::Layout layout = credits::layOut(
        lines_, {{shown.left, shown.top, shown.right, shown.bottom}, textOffset_.y, textAreaHeight_},
        [&font](std::string_view text) { return font.textWidth(text); });

    for (const credits::PlacedSegment& placed : layout.segments) {
        const bool link = placed.segment.isLink();
        if (link) {
            // Same offset as the link area's bottom edge in layOut, so the line is the lowest row
            // that answers a click.
            const int underline = placed.centreY + 5;
            context.drawLine({placed.centreX - placed.halfWidth, underline}, {placed.centreX + placed.halfWidth, underline},
                             linkColour_);
        }
        const credits::Box& box = placed.textBox;
        context.drawText(placed.segment.text, kit::Rect(box.left, box.top, box.right, box.bottom), font,
                         link ? linkColour_ : textColour_, kit::TextAlign::kCentre);
    }
    context.frameRect(shown, kit::kBlack);
    linkAreas_ = layout.links;
    setDirty(false);
}

kit::MouseResponse CreditsSplash::onMouseDown(kit::Point where, unsigned buttons)
{
    if (!isMouseEnabled())
        return kit::MouseResponse::kIgnored;
    for (const credits::LinkArea& link : linkAreas_) {
        if (link.contains(where.x, where.y)) {
            // Another button on a link opens nothing but is still used up, so SplashScreen does
            // not see it.
            if ((buttons & kit::kLeftButton) != 0)
                platform::currentWebBrowser().open(link.address);
            return kit::MouseResponse::kHandled;
        }
    }
    return SplashScreen::onMouseDown(where, buttons);
}
