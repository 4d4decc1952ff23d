#include "editor/EditorFactory.h"

#include "core/Synth.h"
#include "editor/Editor.h"

#include <memory>

void attachEditor(core::Synth& synth)
{
    try {
        synth.attachEditor(std::make_unique<Editor>(synth));
    } catch (...) {
        // Without an editor the host shows its own controls; the synth still plays.
    }
}
