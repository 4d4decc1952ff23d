#include "Artwork.h"

#include <cmath>

namespace artwork {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double centreX = knobWidth / 2.0;
// Taken from the plain frame height for both kinds, so the knob sits at the same spot in the
// taller bipolar frame and the extra row falls below it.
constexpr double centreY = knobFrameHeight / 2.0;
// The pointer sweeps 270 degrees, from lower left through the top to lower right.
constexpr double sweep = 270.0;

// Angle in radians, clockwise from twelve o'clock, for a position 0..1.
double pointerAngle(double position)
{
    // Position 0 gives -135 degrees, 0.5 gives 0 (straight up) and 1 gives 135.
    return (-sweep / 2 + sweep * position) * pi / 180.0;
}

// Strokes with the colour, width and cap the caller has set. Cairo's y axis points down, hence the
// minus on the cosine: angle 0 gives dx 0 and dy -1, which is up.
void radialLine(cairo_t* cr, double angle, double inner, double outer)
{
    const double dx = std::sin(angle);
    const double dy = -std::cos(angle);
    cairo_move_to(cr, centreX + dx * inner, centreY + dy * inner);
    cairo_line_to(cr, centreX + dx * outer, centreY + dy * outer);
    cairo_stroke(cr);
}

void drawScale(cairo_t* cr, bool bipolar)
{
    // Ten steps make eleven ticks 27 degrees apart; the first, sixth and last are longer, thicker
    // and darker.
    constexpr int steps = 10;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int i = 0; i <= steps; ++i) {
        const bool major = i == 0 || i == steps || i == steps / 2;
        setColour(cr, major ? Colour{40, 40, 40} : Colour{90, 90, 90});
        cairo_set_line_width(cr, major ? 1.3 : 1.0);
        radialLine(cr, pointerAngle(static_cast<double>(i) / steps), 14.6, major ? 17.8 : 16.8);
    }
    if (!bipolar)
        return;
    // "-" and "+" beside the two ends of the scale, five pixels each.
    setColour(cr, Colour{30, 30, 30});
    cairo_set_line_width(cr, 1.0);
    // Half coordinates centre a one-pixel line on a pixel: y 33.5 fills row 33 alone, and x 2 to 7
    // covers columns 2..6.
    cairo_move_to(cr, 2, 33.5);
    cairo_line_to(cr, 7, 33.5);
    cairo_move_to(cr, 35, 33.5);
    cairo_line_to(cr, 40, 33.5);
    cairo_move_to(cr, 37.5, 31);
    cairo_line_to(cr, 37.5, 36);
    cairo_stroke(cr);
}

void drawShadow(cairo_t* cr)
{
    // Four faint discs shrink from radius 13.6 to 11.8. Where all overlap the black adds up to
    // about 22 percent, and it thins out towards the rim, which gives a soft edge without a blur.
    for (int ring = 0; ring < 4; ++ring) {
        cairo_arc(cr, centreX + 0.8, centreY + 1.4, 13.6 - ring * 0.6, 0, 2 * pi);
        setColour(cr, Colour{0, 0, 0, 0.06});
        cairo_fill(cr);
    }
}

void drawBody(cairo_t* cr, double angle)
{
    // Skirt with knurls that turn with the knob.
    cairo_arc(cr, centreX, centreY, 12.4, 0, 2 * pi);
    cairo_pattern_t* skirt = cairo_pattern_create_linear(0, centreY - 12, 0, centreY + 12);
    cairo_pattern_add_color_stop_rgb(skirt, 0, 64 / 255.0, 66 / 255.0, 70 / 255.0);
    cairo_pattern_add_color_stop_rgb(skirt, 1, 22 / 255.0, 23 / 255.0, 25 / 255.0);
    cairo_set_source(cr, skirt);
    cairo_fill(cr);
    // The context holds its own reference to its source, so this releases just the one from
    // creation.
    cairo_pattern_destroy(skirt);

    cairo_set_line_width(cr, 0.8);
    setColour(cr, Colour{16, 16, 18, 0.55});
    for (int i = 0; i < 24; ++i)
        radialLine(cr, angle + i * pi / 12, 10.2, 12.2);

    // Cap: a shallow dome lit from the upper left.
    cairo_arc(cr, centreX, centreY, 9.6, 0, 2 * pi);
    cairo_pattern_t* cap = cairo_pattern_create_radial(centreX - 3, centreY - 4, 1, centreX, centreY, 10);
    cairo_pattern_add_color_stop_rgb(cap, 0, 112 / 255.0, 115 / 255.0, 120 / 255.0);
    cairo_pattern_add_color_stop_rgb(cap, 1, 44 / 255.0, 46 / 255.0, 50 / 255.0);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);

    // Filling cleared the path, so the circle is built again for its outline.
    cairo_arc(cr, centreX, centreY, 9.6, 0, 2 * pi);
    cairo_set_line_width(cr, 0.8);
    setColour(cr, Colour{18, 18, 20, 0.8});
    cairo_stroke(cr);

    // Pointer line from near the middle over the skirt's edge.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.0);
    setColour(cr, Colour{250, 250, 244});
    // Round caps add half the line width at both ends, so the pointer really reaches from radius
    // 2.6 to 12.6, just past the skirt's 12.4.
    radialLine(cr, angle, 3.6, 11.6);
}

} // namespace

Surface drawKnobStrip(bool bipolar, double scale)
{
    const int frameHeight = bipolar ? bipolarKnobFrameHeight : knobFrameHeight;
    const int deviceHeight = scaledLength(frameHeight, scale);
    const int deviceWidth = scaledLength(knobWidth, scale);
    Surface strip = makeImage(deviceWidth, deviceHeight * knobFrames);
    Context context = makeContext(strip);
    cairo_t* cr = context.get();
    for (int frame = 0; frame < knobFrames; ++frame) {
        cairo_save(cr);
        cairo_translate(cr, 0, frame * deviceHeight);
        cairo_rectangle(cr, 0, 0, deviceWidth, deviceHeight);
        cairo_clip(cr);
        if (scale != 1.0)
            cairo_scale(cr, scale, scale);
        // One pixel more each way covers what the rounding of the frame adds.
        fillRect(cr, 0, 0, knobWidth + (scale != 1.0), frameHeight + (scale != 1.0), palette::panel);
        drawScale(cr, bipolar);
        drawShadow(cr);
        drawBody(cr, pointerAngle(frame / static_cast<double>(knobFrames - 1)));
        cairo_restore(cr);
    }
    cairo_surface_flush(strip.get());
    return strip;
}

} // namespace artwork
