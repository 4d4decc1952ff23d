#pragma once

#include "Drawing.h"
#include "IndexedImage.h"

namespace artwork {

struct EditorBitmaps {
    const IndexedImage& background;
    const IndexedImage& led;
    const IndexedImage& knob;
    const IndexedImage& bipolarKnob;
};

// The whole panel as the editor would show it: every knob and LED from its
// strip at its rectangle, and stand-in texts in the fields and menus, so the
// artwork can be judged as a whole. Knobs show their default values.
Surface composePanelPreview(const EditorBitmaps& bitmaps, const Fonts& fonts);

// The splash picture with its credit lines where the editor puts them.
Surface composeSplashPreview(const IndexedImage& splash, const Fonts& fonts);

// Every frame of a strip laid out in a grid, for looking at a knob's travel.
Surface contactSheet(const IndexedImage& strip, int frameHeight, int columns);

} // namespace artwork
