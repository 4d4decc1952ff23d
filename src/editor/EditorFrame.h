#pragma once

#include "kit/Frame.h"

class Editor;

// The editor's frame: loads a program or bank file dropped onto it, answers
// Ctrl+C and Ctrl+V typed into the window, and remembers where the mouse is
// for hosts that forward the wheel instead of the window system.
class EditorFrame : public kit::Frame {
public:
    EditorFrame(const kit::Rect& size, void* parentWindow, Editor* editor, kit::Scale scale = {});

    bool onDrop(const std::vector<std::string>& paths, kit::Point where) override;
    bool keyDown(const kit::KeyEvent& key) override;

    // The wheel at the mouse's last known place.
    bool wheelAtPointer(float distance);

    void mouseDown(int x, int y, unsigned state) override;
    void mouseUp(int x, int y, unsigned state) override;
    void mouseMoved(int x, int y, unsigned state) override;

    void* parentWindow() const { return parent; }

protected:
    // A right click on the bare background offers the editor's scales.
    void onBackgroundMouseDown(kit::Point where, unsigned state) override;

private:
    void notePointer(int x, int y, unsigned state);

    Editor* editor;
    void* parent;
    kit::Point pointer{-1, -1};
    unsigned pointerState = 0;
};
