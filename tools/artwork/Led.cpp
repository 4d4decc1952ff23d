#include "Artwork.h"

namespace artwork {

namespace {

// The lens the user clicks: x 4..31, y 4..21 of each frame.
constexpr double lensLeft = 4, lensTop = 4, lensRight = 32, lensBottom = 22;

void drawBezel(cairo_t* cr)
{
    // Three shapes are stacked, each covering most of the one before. The light one extends half a
    // pixel further right and down than the dark one, so it shows as a thin highlight there; the
    // gradient then leaves about a pixel of dark rim.
    roundedAreaPath(cr, 1, 1, ledWidth - 1, ledFrameHeight - 1, 3);
    setColour(cr, Colour{250, 250, 250});
    cairo_fill(cr);
    roundedAreaPath(cr, 1, 1, ledWidth - 1.5, ledFrameHeight - 1.5, 3);
    setColour(cr, Colour{26, 26, 28});
    cairo_fill(cr);
    roundedAreaPath(cr, 2, 2, ledWidth - 2.5, ledFrameHeight - 2.5, 2.5);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 2, 0, ledFrameHeight - 2);
    cairo_pattern_add_color_stop_rgb(body, 0, 70 / 255.0, 71 / 255.0, 75 / 255.0);
    cairo_pattern_add_color_stop_rgb(body, 1, 38 / 255.0, 39 / 255.0, 42 / 255.0);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
}

void drawLens(cairo_t* cr, bool lit)
{
    // The path is laid before the branch, and whichever fill runs uses it up.
    roundedAreaPath(cr, lensLeft, lensTop, lensRight, lensBottom, 1.5);
    if (lit) {
        // The glow is centred on the lens, at x 18, with its bright core one pixel higher than the
        // outer circle.
        cairo_pattern_t* glow = cairo_pattern_create_radial(18, 12, 1, 18, 13, 17);
        cairo_pattern_add_color_stop_rgb(glow, 0, 1.0, 110 / 255.0, 80 / 255.0);
        cairo_pattern_add_color_stop_rgb(glow, 0.45, 240 / 255.0, 28 / 255.0, 16 / 255.0);
        cairo_pattern_add_color_stop_rgb(glow, 1, 178 / 255.0, 6 / 255.0, 4 / 255.0);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    } else {
        cairo_pattern_t* dark = cairo_pattern_create_linear(0, lensTop, 0, lensBottom);
        cairo_pattern_add_color_stop_rgb(dark, 0, 84 / 255.0, 22 / 255.0, 20 / 255.0);
        cairo_pattern_add_color_stop_rgb(dark, 1, 46 / 255.0, 10 / 255.0, 9 / 255.0);
        cairo_set_source(cr, dark);
        cairo_fill(cr);
        cairo_pattern_destroy(dark);
    }
    // A soft reflection on the upper half of the lens.
    roundedAreaPath(cr, lensLeft + 2, lensTop + 1, lensRight - 2, lensTop + 6, 2);
    // The white fades to nothing over five pixels, and starts about twice as strong when the lens
    // is lit.
    cairo_pattern_t* shine = cairo_pattern_create_linear(0, lensTop + 1, 0, lensTop + 6);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, lit ? 0.30 : 0.14);
    cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
}

} // namespace

Surface drawLedStrip(double scale)
{
    const int frameHeight = scaledLength(ledFrameHeight, scale);
    const int width = scaledLength(ledWidth, scale);
    Surface strip = makeImage(width, 2 * frameHeight);
    Context context = makeContext(strip);
    cairo_t* cr = context.get();
    for (int frame = 0; frame < 2; ++frame) {
        cairo_save(cr);
        cairo_translate(cr, 0, frame * frameHeight);
        cairo_rectangle(cr, 0, 0, width, frameHeight);
        cairo_clip(cr);
        if (scale != 1.0)
            cairo_scale(cr, scale, scale);
        // One pixel more each way covers what the rounding of the frame adds.
        fillRect(cr, 0, 0, ledWidth + (scale != 1.0), ledFrameHeight + (scale != 1.0), palette::panel);
        drawBezel(cr);
        drawLens(cr, frame == 1);
        cairo_restore(cr);
    }
    cairo_surface_flush(strip.get());
    return strip;
}

} // namespace artwork
