// The about splash behind the logo.

#include "editor/ControlLayout.h"
#include "editor/Editor.h"
#include "editor/EditorBitmaps.h"
#include "kit/SplashScreen.h"

void Editor::makeSplash()
{
    splashBitmap = loadEditorBitmap(layout::splashBitmap);
    splash = frame->addView(std::make_unique<kit::SplashScreen>(
        kit::Rect::from(layout::program::logoArea), this, layout::program::splashTag, splashBitmap,
        kit::Rect::from(layout::program::splashArea)));
    // The splash keeps the picture for as long as it lives.
    splashBitmap.reset();
}
