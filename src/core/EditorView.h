#pragma once

#include "core/EditablePlugin.h"

namespace core {

// The synth's editor as a face sees it: a window it opens inside the host's
// parent window and idles from the host's timer. Each face wraps it in its
// format's editor object; the core hands it parameter changes.
class EditorView : public ProgramDisplay {
public:
    ~EditorView() override = default;

    // False, with nothing left behind, when no window can be made there.
    virtual bool open(void* parentWindow) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void idle() = 0;
    // The window's size in device pixels, open or closed (closed: the size
    // the next open will have).
    virtual void size(int& width, int& height) = 0;
    // The host's scale (1.0 = the editor's own pixels), open or closed.
    virtual void setScale(float factor) = 0;
    // A wheel turn over the window; true when the editor used it.
    virtual bool onWheel(float distance) = 0;
    // A key the host passes on; true when the editor used it.
    virtual bool onKey(char character, bool controlAlone) = 0;
    // While open: a descriptor that turns readable when the window has
    // events, for hosts whose run loop waits on descriptors; else -1.
    virtual int eventDescriptor() const = 0;
    // Any thread: a parameter (or MIDI-learn command) took this value.
    virtual void parameterChanged(int index, float value) = 0;
};

} // namespace core
