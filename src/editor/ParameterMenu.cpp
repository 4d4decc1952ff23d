/*
 * A caption menu that hands each press to LearnClick first and falls back to the menu's own
 * handling.
 */
#include "editor/ParameterMenu.h"

ParameterMenu::ParameterMenu(kestu* plugIn, int learnSelectIndex, const kit::Rect& rect,
                             kit::ControlListener* listener, int tag)
    : CaptionMenu(rect, listener, tag, true), learnClick(plugIn, learnSelectIndex)
{
    setCheckCurrent(true);
}

kit::MouseResponse ParameterMenu::onMouseDown(kit::Point where, unsigned buttons)
{
    // True means the press is used up, so the pop-up must not open as well.
    if (learnClick.handle(tag(), buttons))
        return kit::MouseResponse::kHandled;
    return CaptionMenu::onMouseDown(where, buttons);
}
