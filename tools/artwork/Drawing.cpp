#include "Drawing.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace artwork {

Surface makeImage(int width, int height)
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    // On failure cairo returns an object in an error state and not a null pointer, so the status
    // has to be asked for; makeContext does the same. A new image starts out black.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make an image surface");
    return surface;
}

Context makeContext(const Surface& surface)
{
    Context cr(cairo_create(surface.get()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a drawing context");
    return cr;
}

int scaledLength(int length, double scale)
{
    return static_cast<int>(std::lround(length * scale));
}

Surface makeScaledImage(int width, int height, double scale)
{
    return makeImage(scaledLength(width, scale), scaledLength(height, scale));
}

Context makeScaledContext(const Surface& surface, double scale)
{
    Context cr = makeContext(surface);
    if (scale != 1.0)
        cairo_scale(cr.get(), scale, scale);
    return cr;
}

void setColour(cairo_t* cr, Colour colour)
{
    // The channels run from 0 to 255, but alpha already from 0 to 1.
    cairo_set_source_rgba(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a);
}

Colour mix(Colour from, Colour to, double amount)
{
    // An amount of 0 gives the first colour and 1 the second, with channels rounded: from 10 to 20
    // at 0.25 is 12.5, so 13. Amounts outside that range are not clamped.
    auto blend = [amount](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * amount)); };
    return {blend(from.r, to.r), blend(from.g, to.g), blend(from.b, to.b), from.a + (to.a - from.a) * amount};
}

void roundedAreaPath(cairo_t* cr, double left, double top, double right, double bottom, double radius)
{
    const double pi = 3.14159265358979323846;
    // Keeps cairo from joining the first arc to an earlier point. The arcs run clockwise from the
    // upper right, cairo links them with straight edges, and closing adds the top one. The radius
    // must not exceed half the shorter side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, right - radius, top + radius, radius, -pi / 2, 0);
    cairo_arc(cr, right - radius, bottom - radius, radius, 0, pi / 2);
    cairo_arc(cr, left + radius, bottom - radius, radius, pi / 2, pi);
    cairo_arc(cr, left + radius, top + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void roundedOutlinePath(cairo_t* cr, int left, int top, int right, int bottom, double radius)
{
    // The half pixel puts the path on pixel centres: with left at 10 it runs at 10.5, and a stroke
    // one wide fills column 10 exactly. Right and bottom are thus the last pixels drawn.
    roundedAreaPath(cr, left + 0.5, top + 0.5, right + 0.5, bottom + 0.5, radius);
}

void fillRect(cairo_t* cr, int left, int top, int right, int bottom, Colour colour)
{
    setColour(cr, colour);
    // Right and bottom are left out: 10 to 12 fills columns 10 and 11. No path may be pending, as
    // the fill would include it.
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
}

// Index 0 is the regular face and 1 the bold one. Null marks what has not been made, and the
// destructor goes by that.
struct Fonts::Impl {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    cairo_font_face_t* cairoFaces[2] = {nullptr, nullptr};
    cairo_font_options_t* options = nullptr;
};

Fonts::Fonts(const std::string& regularPath, const std::string& boldPath) : impl(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&impl->library) != 0)
        throw std::runtime_error("cannot start FreeType");
    const std::string paths[2] = {regularPath, boldPath};
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Face(impl->library, paths[i].c_str(), 0, &impl->faces[i]) != 0)
            throw std::runtime_error("cannot read the font " + paths[i]);
        impl->cairoFaces[i] = cairo_ft_font_face_create_for_ft_face(impl->faces[i], 0);
        // cairo may keep the face in its caches past our own reference; it
        // closes the FreeType face itself when it lets go.
        static cairo_user_data_key_t faceKey;
        // The key works by its address, hence the static. From here the FreeType face belongs to
        // the cairo face, and closing it elsewhere would close it twice.
        cairo_font_face_set_user_data(impl->cairoFaces[i], &faceKey, impl->faces[i],
            [](void* face) { FT_Done_Face(static_cast<FT_Face>(face)); });
    }
    // Fixed rendering choices instead of the desktop's: hinted, grey
    // anti-aliasing, whole-pixel metrics.
    impl->options = cairo_font_options_create();
    cairo_font_options_set_antialias(impl->options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(impl->options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(impl->options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(impl->options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
}

Fonts::~Fonts()
{
    if (impl->options != nullptr)
        cairo_font_options_destroy(impl->options);
    for (int i = 0; i < 2; ++i) {
        // Dropping the cairo face leads to the FreeType face being closed too; only one that cairo
        // never took over is closed directly.
        if (impl->cairoFaces[i] != nullptr)
            cairo_font_face_destroy(impl->cairoFaces[i]);
        else if (impl->faces[i] != nullptr)
            FT_Done_Face(impl->faces[i]);
    }
    // Empties cairo's font caches, which closes the faces, before FreeType
    // itself goes; no cairo object may be alive by now.
    cairo_debug_reset_static_data();
    if (impl->library != nullptr)
        FT_Done_FreeType(impl->library);
}

void Fonts::select(cairo_t* cr, Weight weight, double size) const
{
    cairo_set_font_face(cr, impl->cairoFaces[weight == Weight::bold ? 1 : 0]);
    cairo_set_font_size(cr, size);
    cairo_set_font_options(cr, impl->options);
}

double textWidth(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance, not the inked width, so side bearings and trailing spaces count.
    return extents.x_advance;
}

void centredText(cairo_t* cr, const std::string& text, double cx, double baseline)
{
    // The start is rounded to a whole pixel to keep the hinted glyphs on the grid: a text 25 wide
    // around 100 starts at 88, not 87.5.
    leftText(cr, text, std::round(cx - textWidth(cr, text) / 2), baseline);
}

void leftText(cairo_t* cr, const std::string& text, double x, double baseline)
{
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
    // cairo_show_text leaves a current point behind the text; without this the next path could
    // begin with a line from there.
    cairo_new_path(cr);
}

} // namespace artwork
