#include "Artwork.h"

#include <cmath>

namespace artwork {

namespace {

// The credit lines are drawn over the picture between these rows (their
// centres fall 63 to 147 pixels below its top), so that band stays plain.
constexpr int logoBandBottom = 50;
constexpr int waveTop = 168;

void drawWaveform(cairo_t* cr)
{
    // A sawtooth turning into a pulse wave, the two shapes the oscillators play.
    const double top = waveTop + 6, bottom = waveTop + 24;
    setColour(cr, Colour{62, 126, 155, 0.55});
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    double x = 30;
    cairo_move_to(cr, x, bottom);
    for (int i = 0; i < 4; ++i) {
        cairo_line_to(cr, x + 27, top);
        cairo_line_to(cr, x + 27, bottom);
        x += 27;
    }
    for (int i = 0; i < 4; ++i) {
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + 13.5, top);
        cairo_line_to(cr, x + 13.5, bottom);
        cairo_line_to(cr, x + 27, bottom);
        x += 27;
    }
    cairo_stroke(cr);
}

} // namespace

Surface drawSplash(const Fonts& fonts, double scale)
{
    Surface image = makeScaledImage(splashWidth, splashHeight, scale);
    Context context = makeScaledContext(image, scale);
    cairo_t* cr = context.get();

    cairo_pattern_t* paper = cairo_pattern_create_linear(0, logoBandBottom, 0, splashHeight);
    cairo_pattern_add_color_stop_rgb(paper, 0, 246 / 255.0, 246 / 255.0, 245 / 255.0);
    cairo_pattern_add_color_stop_rgb(paper, 1, 222 / 255.0, 223 / 255.0, 224 / 255.0);
    cairo_set_source(cr, paper);
    cairo_paint(cr);
    cairo_pattern_destroy(paper);

    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, logoBandBottom);
    cairo_pattern_add_color_stop_rgb(band, 0, 74 / 255.0, 140 / 255.0, 170 / 255.0);
    cairo_pattern_add_color_stop_rgb(band, 1, 50 / 255.0, 106 / 255.0, 132 / 255.0);
    cairo_rectangle(cr, 0, 0, splashWidth, logoBandBottom);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    fillRect(cr, 0, logoBandBottom, splashWidth, logoBandBottom + 1, Colour{28, 62, 80});
    fillRect(cr, 0, logoBandBottom + 1, splashWidth, logoBandBottom + 2, Colour{200, 214, 222});

    // The logo, larger than on the panel, centred across the band.
    const int logoHeight = 40;
    const int logoWidth = 264;
    const int left = (splashWidth - logoWidth) / 2;
    drawLogo(cr, fonts, Rect{left, (logoBandBottom - logoHeight) / 2, left + logoWidth,
                             (logoBandBottom - logoHeight) / 2 + logoHeight});

    drawWaveform(cr);
    fillRect(cr, 0, splashHeight - 6, splashWidth, splashHeight, Colour{62, 126, 155});

    cairo_surface_flush(image.get());
    return image;
}

} // namespace artwork
