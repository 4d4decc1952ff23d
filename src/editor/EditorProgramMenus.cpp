// The file and MIDI-learn menus of the program section.

#include "editor/CaptionMenu.h"
#include "editor/Editor.h"

void Editor::fileMenuChosen(int)
{
    // The menu always shows its caption and offers every entry again.
    fileMenu->setCurrent(0);
}

void Editor::midiLearnMenuChosen(int)
{
}
