#pragma once

#include "core/EditorView.h"
#include "vst2/AEffEditor.h"

// The synth's editor as a VST 2.x host opens it: the editor's window and
// keys in the dispatcher's terms. The synth owns the editor; this only
// wraps it.
class EditorWindow : public vst::AEffEditor {
public:
    EditorWindow(vst::AudioEffectX* effect, core::EditorView& view);

    // The rectangle names its last pixel column and row, as VST 2.x hosts
    // have always read it: one less than the window's size each way.
    bool getRect(vst::ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    bool isOpen() const override;
    void idle() override;
    bool onKeyDown(vst::VstKeyCode& key) override;
    bool onWheel(float distance) override;
    // Linear dragging is all the kit's knobs do; the mode is kept for hosts that ask.
    bool setKnobMode(vst::VstInt32 mode) override;
    void setScale(float factor) override;
    int eventDescriptor() const override;

    core::EditorView& view() const { return editorView; }

private:
    core::EditorView& editorView;
    vst::ERect rect{};
    vst::VstInt32 knobMode = 2;
};
