/*
 * Puts together pictures of the finished editor, its splash and its strips from the quantised
 * bitmaps. The bitmaps are first expanded to full colour, so the previews show the colours that
 * survived the palette. Strip frames are then copied into place and sample texts drawn on top in
 * the caption fonts. Positions come from the layout tables, and each function returns a new
 * surface that the caller owns.
 */
#include "PanelPreview.h"

#include "Artwork.h"

#include <algorithm>
#include <cmath>

namespace artwork {

namespace {

// Copies one frame of a strip to (x, y) of the target.
void blitFrame(cairo_t* cr, const Surface& strip, int frameHeight, int frame, int x, int y)
{
    // The whole strip is shifted so that the wanted frame lands on y, and the clip hides the rest.
    // Frame 2 of height 36 at y 80 puts the strip's top at 8, so its rows 72..107 fall on 80..115.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, cairo_image_surface_get_width(strip.get()), frameHeight);
    cairo_clip(cr);
    cairo_set_source_surface(cr, strip.get(), x, y - frame * frameHeight);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The editor's rule: the largest k with k * h not above int(value * 126 * h).
int knobFrame(float value, int frameHeight)
{
    // For 0.8 and height 36 the limit is 3628, and 3628 / 36 gives frame 100. The clamp keeps
    // values outside 0..1 on the first or last frame.
    const int limit = static_cast<int>(value * (knobFrames - 1) * frameHeight);
    return std::clamp(limit / frameHeight, 0, knobFrames - 1);
}

void text(cairo_t* cr, const Fonts& fonts, Rect r, const char* label, Colour colour)
{
    fonts.select(cr, Weight::regular, 9);
    setColour(cr, colour);
    // The baseline goes three pixels below the middle, which makes 9-unit text look vertically
    // centred.
    centredText(cr, label, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0 + 3);
}

const char* menuText(int tag)
{
    // The default serves the three oscillator wave menus, tags 0, 6 and 12.
    switch (tag) {
    case 29:
        return "lp";
    case 58:
        return "off";
    case 19:
    case 42:
        return "sine";
    default:
        return "saw";
    }
}

} // namespace

Surface composePanelPreview(const EditorBitmaps& bitmaps, const Fonts& fonts)
{
    // Expanded once before the loop, since many controls share the same strip.
    Surface background = expand(bitmaps.background);
    Surface led = expand(bitmaps.led);
    Surface knob = expand(bitmaps.knob);
    Surface bipolar = expand(bitmaps.bipolarKnob);

    Surface panel = makeImage(backgroundWidth, backgroundHeight);
    Context context = makeContext(panel);
    cairo_t* cr = context.get();
    cairo_set_source_surface(cr, background.get(), 0, 0);
    cairo_paint(cr);

    for (const Control& control : controls) {
        const Rect r = control.rect;
        // Knobs and LEDs are copied from strips and use just the rectangle's left and top; fields
        // and menus have no bitmap and are drawn as text over the background.
        switch (control.kind) {
        case ControlKind::knob:
            blitFrame(cr, knob, knobFrameHeight, knobFrame(control.defaultValue, knobFrameHeight), r.left, r.top);
            break;
        case ControlKind::bipolarKnob:
            blitFrame(cr, bipolar, bipolarKnobFrameHeight,
                      knobFrame(control.defaultValue, bipolarKnobFrameHeight), r.left, r.top);
            break;
        case ControlKind::led:
            blitFrame(cr, led, ledFrameHeight, control.defaultValue != 0 ? 1 : 0, r.left, r.top);
            break;
        case ControlKind::semitoneField:
            fillRect(cr, r.left, r.top, r.right, r.bottom, palette::black);
            text(cr, fonts, r, "0", Colour{255, 0, 0});
            break;
        case ControlKind::parameterMenu:
            text(cr, fonts, r, menuText(control.tag), palette::white);
            break;
        }
    }
    // The program section is not in the control table, so its display, menus and caption are drawn
    // separately.
    fillRect(cr, programDisplay.left, programDisplay.top, programDisplay.right, programDisplay.bottom,
             palette::black);
    text(cr, fonts, programDisplay, "PwmBass 1", Colour{255, 0, 0});
    text(cr, fonts, fileMenuBox, "file", palette::black);
    text(cr, fonts, midiLearnMenuBox, "off", palette::black);
    text(cr, fonts, midiLearnCaption, "midilearn", palette::white);
    cairo_surface_flush(panel.get());
    return panel;
}

Surface composeSplashPreview(const IndexedImage& splash, const Fonts& fonts)
{
    Surface picture = expand(splash);
    // Draws straight onto the expanded splash, so the text covers the picture itself.
    Context context = makeContext(picture);
    cairo_t* cr = context.get();
    fonts.select(cr, Weight::regular, 11);
    // A line is plain black text followed directly by an underlined blue part, which may be empty.
    struct Line {
        const char* plain;
        const char* link;
        int centreY;
    };
    // Centres 188 to 272 on the editor, less the splash's top at 125.
    const Line lines[] = {{"Version 1.0", "", 63},
                          {"(c) Nerovask, all rights reserved", "", 81},
                          {"Development: ", "Nerovask", 99},
                          {"Programming: ", "Nerovask", 111},
                          {"Design/Graphics: ", "Nerovask", 123},
                          {"VST Plug-In Technology by Steinberg", "", 147}};
    for (const Line& line : lines) {
        // Both parts are measured with the font selected above and centred as one. Widths of 100
        // and 40 on a 280-pixel splash start the text at 70 and the link at 170.
        const double plainWidth = textWidth(cr, line.plain);
        const double linkWidth = textWidth(cr, line.link);
        const double left = std::round(splashWidth / 2.0 - (plainWidth + linkWidth) / 2);
        const double baseline = line.centreY + 4;
        setColour(cr, palette::black);
        leftText(cr, line.plain, left, baseline);
        setColour(cr, Colour{0, 0, 255});
        leftText(cr, line.link, left + plainWidth, baseline);
        if (linkWidth > 0) {
            cairo_set_line_width(cr, 1);
            // The half pixel keeps the underline on a single row: a centre of 99 puts it on row
            // 104.
            cairo_move_to(cr, left + plainWidth, line.centreY + 5.5);
            cairo_line_to(cr, left + plainWidth + linkWidth, line.centreY + 5.5);
            cairo_stroke(cr);
        }
    }
    setColour(cr, palette::black);
    // Runs through the centres of the outermost pixels. The line width of 1 set for the underlines
    // still applies here; cairo's own default is 2.
    cairo_rectangle(cr, 0.5, 0.5, splashWidth - 1, splashHeight - 1);
    cairo_stroke(cr);
    cairo_surface_flush(picture.get());
    return picture;
}

// Lays the frames out row by row. Neither frameHeight nor columns may be 0, as both are divisors.
Surface contactSheet(const IndexedImage& strip, int frameHeight, int columns)
{
    Surface frames = expand(strip);
    const int count = strip.height / frameHeight;
    // Rounds up so a part-filled last row gets its space: 127 frames in 10 columns need 13 rows,
    // the last with 7 frames and three white cells.
    const int rows = (count + columns - 1) / columns;
    Surface sheet = makeImage(columns * strip.width, rows * frameHeight);
    Context context = makeContext(sheet);
    cairo_t* cr = context.get();
    fillRect(cr, 0, 0, columns * strip.width, rows * frameHeight, Colour{255, 255, 255});
    for (int frame = 0; frame < count; ++frame)
        blitFrame(cr, frames, frameHeight, frame, (frame % columns) * strip.width, (frame / columns) * frameHeight);
    cairo_surface_flush(sheet.get());
    return sheet;
}

} // namespace artwork
