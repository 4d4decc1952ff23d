#pragma once

class kestu;

// Gives a new plug-in object its editor. Defined by the editor library and
// called by the library's entry point only: the plug-in object knows its
// editor as the vst layer's AEffEditor and never sees the editor's own type.
void attachEditor(kestu& plugin);
