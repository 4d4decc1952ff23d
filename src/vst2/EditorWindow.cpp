#include "vst2/EditorWindow.h"

EditorWindow::EditorWindow(vst::AudioEffectX* effect, core::EditorView& view) : AEffEditor(effect), editorView(view)
{
}

bool EditorWindow::getRect(vst::ERect** answer)
{
    int width = 0;
    int height = 0;
    editorView.size(width, height);
    rect = {0, 0, static_cast<vst::VstInt16>(height - 1), static_cast<vst::VstInt16>(width - 1)};
    *answer = &rect;
    return true;
}

bool EditorWindow::open(void* parentWindow)
{
    return editorView.open(parentWindow);
}

void EditorWindow::close()
{
    editorView.close();
}

bool EditorWindow::isOpen() const
{
    return editorView.isOpen();
}

void EditorWindow::idle()
{
    editorView.idle();
}

bool EditorWindow::onKeyDown(vst::VstKeyCode& key)
{
    if (key.character < 0 || key.character > 255)
        return false;
    return editorView.onKey(static_cast<char>(key.character), key.modifier == vst::MODIFIER_CONTROL);
}

bool EditorWindow::onWheel(float distance)
{
    return editorView.onWheel(distance);
}

bool EditorWindow::setKnobMode(vst::VstInt32 mode)
{
    knobMode = mode;
    return true;
}

void EditorWindow::setScale(float factor)
{
    editorView.setScale(factor);
}

int EditorWindow::eventDescriptor() const
{
    return editorView.eventDescriptor();
}
