/*
 * Copies the frame's background under a view into an offscreen image on the first draw and paints
 * that image from then on.
 */
#include "editor/CachedBackground.h"

#include "kit/Frame.h"

void CachedBackground::make(const kit::View& view)
{
    const kit::Rect& area = view.rect();
    image = std::make_unique<kit::OffscreenImage>(area.width(), area.height(), kit::kBlack);
    // The image then stays as created and is kept, so later draws do not try again.
    if (view.frame() == nullptr || view.frame()->background() == nullptr)
        return;
    kit::DrawContext imageContext(*image);
    imageContext.drawBitmap(*view.frame()->background(), image->bounds(), area.topLeft());
}

void CachedBackground::draw(kit::DrawContext& context, const kit::View& view)
{
    // The background does not change while the editor is open: made once.
    if (image == nullptr)
        make(view);
    context.drawImage(*image, view.rect());
}
