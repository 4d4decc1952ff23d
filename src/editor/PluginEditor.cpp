#include "editor/PluginEditor.h"

PluginEditor::PluginEditor(vst::AudioEffectX* effect) : vst::AEffEditor(effect) {}

PluginEditor::~PluginEditor() = default;

int PluginEditor::eventDescriptor() const
{
    return frame != nullptr && frame->window() != nullptr ? frame->window()->eventDescriptor() : -1;
}

bool PluginEditor::getRect(vst::ERect** answer)
{
    *answer = &rect;
    return true;
}

bool PluginEditor::runPostedUpdate()
{
    if (!updateFlag.exchange(false, std::memory_order_acq_rel))
        return false;
    update();
    return true;
}

void PluginEditor::idle()
{
    runPostedUpdate();
    if (frame == nullptr)
        return;
    frame->idle();
    // What the user just did comes back from the plug-in as a posted update;
    // showing it in the same turn keeps the controls from lagging behind.
    if (runPostedUpdate() && frame != nullptr)
        frame->idle();
}

bool PluginEditor::setKnobMode(vst::VstInt32 mode)
{
    knobMode = mode;
    return true;
}
