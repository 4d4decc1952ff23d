#include "Artwork.h"

#include <algorithm>
#include <cmath>

namespace artwork {

// The wordmark with a sawtooth beside it and the instrument's kind in small
// letters, scaled to the height of the area it is given.
void drawLogo(cairo_t* cr, const Fonts& fonts, Rect area)
{
    const double height = area.bottom - area.top;
    const double unit = height / 28.0;

    // Measure first, so the whole logo can be centred in its area.
    const double emblem = 22 * unit;
    fonts.select(cr, Weight::bold, 27 * unit);
    const double wordWidth = textWidth(cr, "kestu");
    fonts.select(cr, Weight::bold, 9 * unit);
    const double kindWidth = std::max(textWidth(cr, "MONOPHONIC"), textWidth(cr, "SYNTHESIZER"));
    const double total = emblem + 6 * unit + wordWidth + 13 * unit + kindWidth;

    // Sawtooth emblem: three teeth in a rounded square.
    const double ex = std::round(area.left + (area.right - area.left - total) / 2);
    const double ey = area.top + (height - emblem) / 2;
    roundedAreaPath(cr, ex, ey, ex + emblem, ey + emblem, 4 * unit);
    setColour(cr, palette::white);
    cairo_fill(cr);
    setColour(cr, palette::blue);
    cairo_set_line_width(cr, 1.7 * unit);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const double baseY = ey + emblem * 0.72;
    const double peakY = ey + emblem * 0.28;
    const double tooth = emblem * 0.8 / 3;
    double x = ex + emblem * 0.1;
    cairo_move_to(cr, x, baseY);
    for (int i = 0; i < 3; ++i) {
        cairo_line_to(cr, x + tooth, peakY);
        cairo_line_to(cr, x + tooth, baseY);
        x += tooth;
    }
    cairo_stroke(cr);

    // Wordmark.
    fonts.select(cr, Weight::bold, 27 * unit);
    setColour(cr, palette::white);
    const double wordX = ex + emblem + 6 * unit;
    const double baseline = area.top + 22 * unit;
    leftText(cr, "kestu", wordX, baseline);
    const double wordRight = wordX + wordWidth;

    // The instrument's kind, two small lines right of a thin divider.
    const double dividerX = wordRight + 7 * unit;
    setColour(cr, Colour{200, 226, 236});
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, std::floor(dividerX) + 0.5, area.top + 5 * unit);
    cairo_line_to(cr, std::floor(dividerX) + 0.5, area.top + 24 * unit);
    cairo_stroke(cr);
    fonts.select(cr, Weight::bold, 9 * unit);
    leftText(cr, "MONOPHONIC", dividerX + 6 * unit, area.top + 13 * unit);
    leftText(cr, "SYNTHESIZER", dividerX + 6 * unit, area.top + 23 * unit);
}

} // namespace artwork
