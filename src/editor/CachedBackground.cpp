#include "editor/CachedBackground.h"

#include "kit/Frame.h"

void CachedBackground::make(const kit::View& view, kit::Scale scale)
{
    // Kept in device pixels, so the copy lands exactly on the background.
    const kit::Rect area = scale.toDevice(view.rect());
    image = std::make_unique<kit::OffscreenImage>(area.width(), area.height(), kit::kBlack);
    if (view.frame() == nullptr || view.frame()->background() == nullptr)
        return;
    kit::DrawContext imageContext(*image);
    imageContext.drawBitmap(*view.frame()->background(), image->bounds(), area.topLeft());
}

void CachedBackground::draw(kit::DrawContext& context, const kit::View& view)
{
    // The background does not change while the editor is open: made once.
    if (image == nullptr)
        make(view, context.scale());
    context.drawImage(*image, view.rect());
}
