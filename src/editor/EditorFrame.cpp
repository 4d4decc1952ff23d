#include "editor/EditorFrame.h"

#include "editor/Editor.h"

namespace {

// The text after the last ".", empty without one.
std::string extensionOf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

} // namespace

EditorFrame::EditorFrame(const kit::Rect& size, void* parentWindow, Editor* editor, kit::Scale scale)
    : kit::Frame(size, scale), editor(editor), parent(parentWindow)
{
}

void EditorFrame::onBackgroundMouseDown(kit::Point where, unsigned state)
{
    if ((state & kit::kRightButton) != 0)
        editor->openScaleMenu(where);
}

bool EditorFrame::onDrop(const std::vector<std::string>& paths, kit::Point)
{
    // Only the first of several files is loaded; every drop counts as taken,
    // so the host does not try to open what it was given.
    if (paths.empty())
        return true;
    const std::string& path = paths.front();
    const std::string extension = extensionOf(path);
    if (extension == "fxp")
        editor->plugIn().loadProgram(path, true);
    else if (extension == "fxb")
        editor->plugIn().loadProgram(path, false);
    else if (extension == "scl" || extension == "kbm")
        editor->loadTuningFile(path);
    return true;
}

bool EditorFrame::keyDown(const kit::KeyEvent& key)
{
    // A field being edited gets every key typed, shortcuts included.
    if (focusView() != nullptr)
        return kit::Frame::keyDown(key);
    if (kit::Frame::keyDown(key))
        return true;
    if (key.key != kit::Key::kCharacter)
        return false;
    const unsigned modifiers = key.state & (kit::kShift | kit::kControl | kit::kAlt);
    return editor->programShortcut(key.character, modifiers == kit::kControl);
}

bool EditorFrame::wheelAtPointer(float distance)
{
    if (!rect().contains(pointer))
        return false;
    wheel(pointer.x, pointer.y, distance, pointerState);
    return true;
}

void EditorFrame::notePointer(int x, int y, unsigned state)
{
    pointer = {x, y};
    pointerState = state;
}

void EditorFrame::mouseDown(int x, int y, unsigned state)
{
    notePointer(x, y, state);
    kit::Frame::mouseDown(x, y, state);
}

void EditorFrame::mouseUp(int x, int y, unsigned state)
{
    notePointer(x, y, state);
    kit::Frame::mouseUp(x, y, state);
}

void EditorFrame::mouseMoved(int x, int y, unsigned state)
{
    notePointer(x, y, state);
    kit::Frame::mouseMoved(x, y, state);
}
