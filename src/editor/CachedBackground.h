#pragma once

#include "kit/DrawContext.h"
#include "kit/OffscreenImage.h"
#include "kit/View.h"

#include <memory>

// The frame's background pixels under a view, copied once on its first draw.
// Views that draw text straight over the artwork paint this copy first, so a
// redraw is one block copy and never reads the whole background again.
class CachedBackground {
public:
    // Paints the pixels under `view` at its rectangle.
    void draw(kit::DrawContext& context, const kit::View& view);

    bool isMade() const { return image != nullptr; }

private:
    void make(const kit::View& view, kit::Scale scale);

    std::unique_ptr<kit::OffscreenImage> image;
};
