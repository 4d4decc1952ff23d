#pragma once

#include "programs/ParameterTable.h"

namespace core {

// Which of the synth's two threads a call to the host comes from: the
// user-interface thread (the editor, files, the host's own calls) or the
// audio thread (MIDI learn, a MIDI program change, inside process()). A face
// maps them onto its format's rules: most hosts take edits and rescans on
// their main thread only, so audio-thread news travels another way.
enum class Thread { userInterface, audio };

// What the synth tells the face that hosts it: the one way out of the core.
// Every call has a default that answers as a host wanting nothing, so a face
// overrides what its format can carry. No call may block or throw.
class HostLink {
public:
    virtual ~HostLink() = default;

    // A user's edit of one parameter: the gesture brackets one drag of the
    // editor (user-interface thread); the value may also come from MIDI learn
    // on the audio thread, outside any gesture.
    virtual void gestureBegan(parameters::Id) {}
    virtual void parameterEdited(parameters::Id, float /*value*/, Thread) {}
    virtual void gestureEnded(parameters::Id) {}

    // Many values may be new at once (a program selected, a chunk or file
    // loaded): the host reads them all again and counts the session as
    // changed.
    virtual void valuesChanged(Thread) {}
    // Program names may have changed (a rename, a load).
    virtual void programListChanged() {}

    // The editor's window wants another size (a scale change while open).
    virtual bool canResizeEditor() { return false; }
    virtual bool resizeEditor(int /*width*/, int /*height*/) { return false; }
};

} // namespace core
