#pragma once

#include "kit/Frame.h"
#include "vst/AEffEditor.h"

#include <atomic>
#include <memory>

// The part of an editor every plug-in editor on the kit shares: it holds the
// frame, answers the host's rectangle query and runs the kit at idle. A
// concrete editor builds the frame in open and adds its controls.
class PluginEditor : public vst::AEffEditor {
public:
    explicit PluginEditor(vst::AudioEffectX* effect);
    ~PluginEditor() override;

    bool getRect(vst::ERect** rect) override;
    bool isOpen() const override { return frame != nullptr; }
    // A posted update runs first; then the frame handles its window's input
    // and redraws what changed.
    void idle() override;
    bool setKnobMode(vst::VstInt32 mode) override;
    int eventDescriptor() const override;

    // Runs at idle when an update was posted; does nothing unless overridden.
    virtual void update() {}
    // May be called from any thread.
    void postUpdate() { updateFlag.store(true, std::memory_order_release); }

    kit::Frame* getFrame() const { return frame.get(); }

protected:
    bool runPostedUpdate();

    std::unique_ptr<kit::Frame> frame;
    vst::ERect rect{};
    std::atomic<bool> updateFlag{false};
    // Linear dragging is all the kit's knobs do; the mode is kept for hosts that ask.
    vst::VstInt32 knobMode = 2;
};
