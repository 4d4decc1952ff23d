// The about splash behind the logo.

#include "editor/ControlLayout.h"
#include "editor/CreditLines.h"
#include "editor/CreditsSplash.h"
#include "editor/Editor.h"
#include "editor/EditorBitmaps.h"

namespace {

constexpr kit::Point creditsTextOffset{0, 12};
constexpr int creditsTextAreaHeight = 90;

} // namespace

void Editor::makeSplash()
{
    splashBitmap = loadEditorBitmap(layout::splashBitmap, shownScale);
    auto credits = std::make_unique<CreditsSplash>(
        kit::Rect::from(layout::program::logoArea), this, layout::program::splashTag, splashBitmap,
        kit::Rect::from(layout::program::splashArea), kit::Point{0, 0}, creditsTextOffset, creditsTextAreaHeight);
    for (std::string& line : credits::creditLines())
        credits->addLine(std::move(line));
    splash = frame->addView(std::move(credits));
    // The splash keeps the picture for as long as it lives.
    splashBitmap.reset();
}
