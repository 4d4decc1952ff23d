#pragma once

namespace core {
class Synth;
}

// Gives a synth its editor, Kestu's window on the kit. Called by each face
// as it makes its synth: the core knows its editor as an EditorView only.
// A synth whose editor cannot be made plays on without one, and its host
// shows its own controls.
void attachEditor(core::Synth& synth);
