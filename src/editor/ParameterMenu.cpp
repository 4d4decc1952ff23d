#include "editor/ParameterMenu.h"

#include "programs/DisplayForm.h"

ParameterMenu::ParameterMenu(LearnClickListener* learn, const kit::Rect& rect,
                             kit::ControlListener* listener, int tag)
    : CaptionMenu(rect, listener, tag, true), learnClick(learn)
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

void ParameterMenu::setFromParameter(float value)
{
    const parameters::DisplayForm& form = parameters::formOf(parameters::table[static_cast<std::size_t>(tag())].display);
    if (form.shape == parameters::DisplayShape::words && form.words.count == entryCount())
        setCurrent(parameters::wordShown(form.words, value));
    else
        CaptionMenu::setFromParameter(value);
}
