#pragma once

// Gives a VST 2.x face's synth its editor as the library's entry point
// does, and answers the editor, which the synth owns.

#include "editor/Editor.h"
#include "editor/EditorFactory.h"
#include "vst2/kestu.h"

inline Editor* attachTestEditor(kestu& plugin)
{
    attachEditor(plugin.synth());
    plugin.wrapEditor();
    return static_cast<Editor*>(plugin.synth().editor());
}
