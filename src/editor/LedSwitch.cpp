/*
 * Replaces the on/off button's mouse handling with a hit test on an inner area, and reports each
 * press as handled, even one that changes nothing.
 */
#include "editor/LedSwitch.h"

LedSwitch::LedSwitch(const kit::Rect& rect, const kit::Rect& innerArea, kit::ControlListener* listener, int tag,
                     std::shared_ptr<const kit::Bitmap> bitmap)
    : kit::OnOffButton(rect, listener, tag, std::move(bitmap)), innerArea(innerArea)
{
}

kit::MouseResponse LedSwitch::onMouseDown(kit::Point where, unsigned buttons)
{
    if (!isMouseEnabled() || (buttons & kit::kLeftButton) == 0)
        return kit::MouseResponse::kHandled;
    // With the control's corner at (100, 40), a click at (105, 48) is tested as (5, 8).
    const kit::Point relative{where.x - rect().left, where.y - rect().top};
    if (innerArea.contains(relative))
        toggle();
    return kit::MouseResponse::kHandled;
}
