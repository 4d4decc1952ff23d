#pragma once

#include "editor/LearnClick.h"
#include "kit/TextEdit.h"

// A field for a number of semitones: it keeps the text as typed and shows
// its leading whole number, clamped to two octaves either way. While the
// plug-in is learning, a click names its parameter instead of editing.
class SemitoneField : public kit::TextEdit {
public:
    SemitoneField(LearnClickListener* learn, const kit::Rect& rect, kit::ControlListener* listener,
                  int tag);

    kit::MouseResponse onMouseDown(kit::Point where, unsigned buttons) override;

private:
    LearnClick learnClick;
};
