#pragma once

#include "vst2/Vst2Abi.h"

namespace vst {

class AudioEffectX;

// The plug-in's editor as the dispatcher sees it. A concrete editor overrides
// what it supports; the defaults answer as a plug-in without that feature.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffectX* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* parentWindow)
    {
        systemWindow = parentWindow;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode&) { return false; }
    virtual bool onKeyUp(VstKeyCode&) { return false; }
    virtual bool onWheel(float) { return false; }
    virtual bool setKnobMode(VstInt32) { return false; }
    // Parameter changes reach an open editor through this entry.
    virtual void setParameter(VstInt32, float) {}
    // The host's scale for the editor (1.0 = its own pixels, 2.0 = twice as
    // large), from whichever format's message carries it; user-interface
    // thread, open or closed.
    virtual void setScale(float) {}
    // While open: a file descriptor that turns readable when the editor's
    // window has events to take at the next idle, for hosts whose run loop
    // waits on descriptors (VST 3 and CLAP on Linux); -1 when there is none.
    virtual int eventDescriptor() const { return -1; }

    AudioEffectX* getEffect() const { return effect; }

protected:
    AudioEffectX* effect;
    void* systemWindow = nullptr;
};

} // namespace vst
