#include "editor/SemitoneField.h"

#include "editor/ValueTransforms.h"

SemitoneField::SemitoneField(LearnClickListener* learn, const kit::Rect& rect,
                             kit::ControlListener* listener, int tag)
    : kit::TextEdit(rect, listener, tag), learnClick(learn)
{
    setDisplayConversion([](const std::string& text) { return transforms::semitoneText(text); });
}

kit::MouseResponse SemitoneField::onMouseDown(kit::Point where, unsigned buttons)
{
    if (learnClick.handle(tag(), buttons))
        return kit::MouseResponse::kHandled;
    return kit::TextEdit::onMouseDown(where, buttons);
}
