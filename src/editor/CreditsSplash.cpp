#include "editor/CreditsSplash.h"

#include "kit/DrawContext.h"
#include "kit/Font.h"
#include "platform/WebBrowser.h"

#include <algorithm>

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
    if (!isOpen())
        return;
    SplashScreen::draw(context); // the picture, or a white box without one

    // Laid out in device pixels with the font drawn for the scale, so the
    // segments of a line meet as their glyphs do; the link areas go back to
    // the editor's pixels for the clicks.
    const kit::Scale scale = context.scale();
    const kit::Font& font = kit::fonts::scaled(kit::fonts::arial11(), scale);
    const kit::Rect& shown = rect();
    const kit::Rect device = scale.toDevice(shown);
    constexpr int linkHalfHeight = 5;
    const credits::Layout layout = credits::layOut(
        lines_,
        {{device.left, device.top, device.right, device.bottom}, scale.toDevice(textOffset_.y),
         scale.toDevice(textAreaHeight_), scale.toDevice(linkHalfHeight)},
        [&font](std::string_view text) { return font.textWidth(text); });

    const int lineWidth = std::max(1, scale.toDevice(1));
    for (const credits::PlacedSegment& placed : layout.segments) {
        const bool link = placed.segment.isLink();
        if (link) {
            const int underline = placed.centreY + scale.toDevice(linkHalfHeight);
            context.fillDeviceRect({placed.centreX - placed.halfWidth, underline,
                                    placed.centreX + placed.halfWidth + lineWidth, underline + lineWidth},
                                   linkColour_);
        }
        const credits::Box& box = placed.textBox;
        const kit::Point pen = kit::DrawContext::textOrigin(
            placed.segment.text, kit::Rect(box.left, box.top, box.right, box.bottom), font, kit::TextAlign::kCentre);
        context.drawDeviceText(placed.segment.text, pen, font, link ? linkColour_ : textColour_);
    }
    context.frameRect(shown, kit::kBlack);
    linkAreas_ = layout.links;
    for (credits::LinkArea& link : linkAreas_)
        link.area = {scale.toLogical(link.area.left), scale.toLogical(link.area.top), scale.toLogical(link.area.right),
                     scale.toLogical(link.area.bottom)};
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
