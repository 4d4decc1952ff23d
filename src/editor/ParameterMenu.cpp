#include "editor/ParameterMenu.h"

ParameterMenu::ParameterMenu(LearnClickListener* learn, const kit::Rect& rect,
                             kit::ControlListener* listener, int tag)
    : CaptionMenu(rect, listener, tag, true), learnClick(learn)
{
    setCheckCurrent(true);
}

kit::MouseResponse ParameterMenu::onMouseDown(kit::Point where, unsigned buttons)
{
    if (learnClick.handle(tag(), buttons))
        return kit::MouseResponse::kHandled;
    return CaptionMenu::onMouseDown(where, buttons);
}
