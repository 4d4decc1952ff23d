#include "Artwork.h"

#include <cmath>
#include <string>

namespace artwork {

namespace {

void drawChassis(cairo_t* cr)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, backgroundHeight);
    // Turns channels of 0 to 255 into cairo's 0 to 1; alpha is not used, as the chassis is opaque.
    auto stop = [gradient](double at, Colour c) {
        cairo_pattern_add_color_stop_rgb(gradient, at, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    };
    stop(0, palette::chassisTop);
    stop(1, palette::chassisBottom);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this gives up only ours. The other
    // gradients here are released in the same way.
    cairo_pattern_destroy(gradient);
}

// A flat panel with a dark outline on exactly the given pixels, a faint bevel
// just inside it, and nothing else.
void drawPanelPlate(cairo_t* cr, Rect area, Colour fill, Colour highlight, Colour shade)
{
    constexpr double radius = 5;
    roundedOutlinePath(cr, area.left, area.top, area.right, area.bottom, radius);
    setColour(cr, fill);
    cairo_fill(cr);

    // Set before the save, so that it still holds for the outline stroked after the restore.
    cairo_set_line_width(cr, 1);
    cairo_save(cr);
    // The clip keeps the bevel inside the rounded corners and also makes it faint. With left at 10
    // the clip begins at 11.5 while the stroke covers 11 to 12, so that column is only half
    // covered.
    roundedOutlinePath(cr, area.left + 1, area.top + 1, area.right - 1, area.bottom - 1, radius - 1);
    cairo_clip(cr);
    // Light falls from the upper left: a bright inner edge there, a darker one opposite.
    setColour(cr, highlight);
    cairo_move_to(cr, area.left + 1.5, area.bottom - radius);
    cairo_line_to(cr, area.left + 1.5, area.top + 1.5);
    cairo_line_to(cr, area.right - radius, area.top + 1.5);
    cairo_stroke(cr);
    setColour(cr, shade);
    cairo_move_to(cr, area.left + radius, area.bottom - 0.5);
    cairo_line_to(cr, area.right - 0.5, area.bottom - 0.5);
    cairo_line_to(cr, area.right - 0.5, area.top + radius);
    cairo_stroke(cr);
    // Drops the clip, which would otherwise cut away the outline drawn next. The outline comes
    // last so that it covers the soft edge of the fill.
    cairo_restore(cr);

    roundedOutlinePath(cr, area.left, area.top, area.right, area.bottom, radius);
    setColour(cr, palette::outline);
    cairo_stroke(cr);
}

void drawPanelTitle(cairo_t* cr, const Fonts& fonts, const Panel& panel)
{
    // The font has to be selected before textWidth, which measures with the context's current one.
    fonts.select(cr, Weight::bold, 10);
    const Rect a = panel.area;
    // The added 1 is there because right is the panel's last pixel: 10 to 19 are ten columns with
    // their middle at 15.
    const double middle = (a.left + a.right + 1) / 2.0;
    const double width = textWidth(cr, panel.caption);
    setColour(cr, palette::title);
    centredText(cr, panel.caption, middle, a.top + 12);

    // Thin rules either side of the title, where there is room for them.
    const double gap = 6, inset = 9;
    // Whole numbers give the rules sharp ends.
    const double leftEnd = std::round(middle - width / 2 - gap);
    const double rightStart = std::round(middle + width / 2 + gap);
    // Testing the left side is enough, as the title is centred. For a panel from 0 to 99 the
    // middle is 50: a title 60 wide puts leftEnd at 14, which leaves 5 pixels and so no rules,
    // while one 50 wide leaves 10 and gets them.
    if (leftEnd - (a.left + inset) < 8)
        return;
    setColour(cr, palette::rule);
    cairo_set_line_width(cr, 1);
    // The centre of a pixel row, so that a line one wide fills that row and does not smear over
    // two.
    const double y = a.top + 8.5;
    cairo_move_to(cr, a.left + inset, y);
    cairo_line_to(cr, leftEnd, y);
    cairo_move_to(cr, rightStart, y);
    cairo_line_to(cr, a.right + 1 - inset, y);
    cairo_stroke(cr);
}

void drawCaption(cairo_t* cr, const Fonts& fonts, const Control& control)
{
    // A control without a caption carries an empty string.
    if (control.caption[0] == '\0')
        return;
    fonts.select(cr, Weight::regular, 9);
    setColour(cr, palette::caption);
    const Rect r = control.rect;
    // Text boxes sit in a recess one pixel wider than themselves.
    const bool boxed = control.kind == ControlKind::parameterMenu || control.kind == ControlKind::semitoneField;
    // No 1 is added to find the middle, because a control's right edge already lies one past its
    // last pixel.
    centredText(cr, control.caption, (r.left + r.right) / 2.0, r.bottom + (boxed ? 9 : 8));
}

// A recess around a text box the editor fills with black: a shadow above
// and to the left, a highlight below and to the right.
void drawRecess(cairo_t* cr, Rect r, Colour shadow, Colour highlight)
{
    // The shadow then covers all of the highlight but its last column and row: for a box from 10
    // to 20 the light stays at column 20 and row 20. Both fills also cover the inside, so the box
    // itself must be drawn afterwards.
    fillRect(cr, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1, highlight);
    fillRect(cr, r.left - 1, r.top - 1, r.right, r.bottom, shadow);
}

void drawMenuBox(cairo_t* cr, Rect r)
{
    drawRecess(cr, r, Colour{150, 150, 150}, Colour{246, 246, 246});
    // Gradient coordinates are those of the image, not of the box, so they have to span the box's
    // own top and bottom.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, r.top, 0, r.bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 58 / 255.0, 60 / 255.0, 64 / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 26 / 255.0, 27 / 255.0, 29 / 255.0);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void drawFieldBox(cairo_t* cr, Rect r)
{
    drawRecess(cr, r, Colour{150, 150, 150}, Colour{246, 246, 246});
    fillRect(cr, r.left, r.top, r.right, r.bottom, palette::black);
}

void drawControlDecor(cairo_t* cr, const Fonts& fonts)
{
    // Only the two kinds of text box get a drawn body; for the other kinds the background holds
    // just the caption.
    for (const Control& control : controls) {
        switch (control.kind) {
        case ControlKind::parameterMenu:
            drawMenuBox(cr, control.rect);
            break;
        case ControlKind::semitoneField:
            drawFieldBox(cr, control.rect);
            break;
        default:
            break;
        }
        drawCaption(cr, fonts, control);
    }
}

// A chevron pointing left (-1) or right (+1), its tip at x.
void chevron(cairo_t* cr, double tipX, double middleY, int direction)
{
    // Only adds to the current path, so that the caller can stroke several chevrons at once. The
    // arms start behind the tip: a tip at 10 with direction -1 has them at 13, so it points left.
    const double depth = 3, half = 2.5;
    cairo_move_to(cr, tipX - direction * depth, middleY - half);
    cairo_line_to(cr, tipX, middleY);
    cairo_line_to(cr, tipX - direction * depth, middleY + half);
}

enum class Arrows { previous, next, list };

void drawArrowKey(cairo_t* cr, Rect r, Arrows arrows)
{
    // The dark edge reaches one pixel above and below the button, while at the sides it lies
    // within it; the lighter face therefore keeps the button's full height.
    roundedAreaPath(cr, r.left, r.top - 1, r.right, r.bottom + 1, 2.5);
    setColour(cr, Colour{28, 62, 80});
    cairo_fill(cr);
    roundedAreaPath(cr, r.left + 1, r.top, r.right - 1, r.bottom, 2);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, r.top, 0, r.bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 78 / 255.0, 112 / 255.0, 130 / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 36 / 255.0, 70 / 255.0, 88 / 255.0);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);

    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    // The fills above have emptied the path, so it now takes only the chevrons. The offsets for
    // next mirror those for previous, and list sets its two tips 4 either side of the centre.
    switch (arrows) {
    case Arrows::previous: // <<
        chevron(cr, cx - 3, cy, -1);
        chevron(cr, cx + 1, cy, -1);
        break;
    case Arrows::next: // >>
        chevron(cr, cx - 1, cy, 1);
        chevron(cr, cx + 3, cy, 1);
        break;
    case Arrows::list: // <>
        chevron(cr, cx - 4, cy, -1);
        chevron(cr, cx + 4, cy, 1);
        break;
    }
    setColour(cr, palette::white);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
}

void drawLightBox(cairo_t* cr, Rect r)
{
    // Unlike the arrow keys, the box keeps its dark edge within the rectangle on all four sides.
    roundedAreaPath(cr, r.left, r.top, r.right, r.bottom, 2);
    setColour(cr, Colour{28, 62, 80});
    cairo_fill(cr);
    roundedAreaPath(cr, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, 1.5);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, r.top, 0, r.bottom);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 246 / 255.0, 247 / 255.0, 248 / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 212 / 255.0, 218 / 255.0, 222 / 255.0);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void drawProgramSection(cairo_t* cr, const Fonts& fonts)
{
    // The plate covers the whole section, so it must come before the logo, the display and the
    // buttons.
    drawPanelPlate(cr, programPanel, palette::blue, palette::blueHighlight, palette::blueShade);
    drawLogo(cr, fonts, logoArea);

    // The black program display, sunk into the panel.
    const Rect d = programDisplay;
    // Three fills, each covering part of the last, leave a dark rim two pixels wide above and to
    // the left, and one dark and one light pixel below and to the right.
    fillRect(cr, d.left - 2, d.top - 2, d.right + 2, d.bottom + 2, palette::blueHighlight);
    fillRect(cr, d.left - 2, d.top - 2, d.right + 1, d.bottom + 1, Colour{24, 52, 66});
    fillRect(cr, d.left, d.top, d.right, d.bottom, palette::black);

    drawArrowKey(cr, previousButton, Arrows::previous);
    drawArrowKey(cr, nextButton, Arrows::next);
    drawArrowKey(cr, programListButton, Arrows::list);

    drawLightBox(cr, fileMenuBox);
    drawLightBox(cr, midiLearnMenuBox);
}

// The corner left free by the panels: a dark plate with a vent grille.
void drawGrille(cairo_t* cr)
{
    const Rect plate{423, 297, 631, 397};
    drawPanelPlate(cr, plate, Colour{52, 54, 58}, Colour{74, 76, 80}, Colour{40, 42, 45});
    for (int row = 0; row < 7; ++row) {
        // Seven slots, 4 high and 11 apart, run from 312 to 382. With the light line under the
        // last one, this leaves a margin of 15 pixels on each side of the plate; change the count
        // or the spacing and the plate has to follow.
        const double y = 312 + row * 11;
        roundedAreaPath(cr, 438, y, 617, y + 4, 2);
        setColour(cr, Colour{16, 16, 18});
        cairo_fill(cr);
        // Lies on the pixel row just under the slot, and stops 2 short at both ends to suit its
        // rounded corners.
        cairo_move_to(cr, 440, y + 4.5);
        cairo_line_to(cr, 615, y + 4.5);
        setColour(cr, Colour{80, 82, 86});
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

void drawScrew(cairo_t* cr, double x, double y)
{
    const double pi = 3.14159265358979323846;
    // cairo_arc would first draw a line from any current point; there is none here, since whatever
    // is drawn before ends in a stroke, which clears the path.
    cairo_arc(cr, x, y, 4, 0, 2 * pi);
    // The bright centre is moved up and left, to match the light on the panels.
    cairo_pattern_t* head = cairo_pattern_create_radial(x - 1.5, y - 1.5, 0.5, x, y, 4.5);
    cairo_pattern_add_color_stop_rgb(head, 0, 0.85, 0.86, 0.87);
    cairo_pattern_add_color_stop_rgb(head, 1, 0.42, 0.43, 0.45);
    cairo_set_source(cr, head);
    // Keeps the circle in the path, so that the rim can be stroked along it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(head);
    setColour(cr, Colour{20, 20, 22});
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.2);
    setColour(cr, Colour{40, 40, 42});
    // The slot, a line through the centre that rises slightly to the right.
    cairo_move_to(cr, x - 2.6, y + 1.2);
    cairo_line_to(cr, x + 2.6, y - 1.2);
    cairo_stroke(cr);
}

} // namespace

Surface drawBackground(const Fonts& fonts, double scale)
{
    Surface image = makeScaledImage(backgroundWidth, backgroundHeight, scale);
    Context context = makeScaledContext(image, scale);
    cairo_t* cr = context.get();

    drawChassis(cr);
    for (const Panel& panel : panels) {
        drawPanelPlate(cr, panel.area, palette::panel, palette::panelHighlight, palette::panelShade);
        drawPanelTitle(cr, fonts, panel);
    }
    drawProgramSection(cr, fonts);
    drawControlDecor(cr, fonts);
    drawGrille(cr);
    drawPanelPlate(cr, Rect{586, 401, 631, 478}, Colour{52, 54, 58}, Colour{74, 76, 80}, Colour{40, 42, 45});
    drawScrew(cr, 608.5, 420.5);
    drawScrew(cr, 608.5, 459.5);

    cairo_surface_flush(image.get());
    return image;
}

} // namespace artwork
