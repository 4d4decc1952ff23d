#include "editor/PluginEditor.h"

PluginEditor::PluginEditor() = default;

PluginEditor::~PluginEditor() = default;

int PluginEditor::eventDescriptor() const
{
    return frame != nullptr && frame->window() != nullptr ? frame->window()->eventDescriptor() : -1;
}

void PluginEditor::size(int& width, int& height)
{
    width = windowWidth;
    height = windowHeight;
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
