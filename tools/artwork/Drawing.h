#pragma once

#include <cairo.h>

#include <memory>
#include <string>

// Small helpers over cairo shared by every piece of the artwork: owning
// handles, colours given as 0..255 triples, crisp pixel-grid shapes and text
// in the caption fonts.
namespace artwork {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// An opaque image of the given size, filled with nothing yet.
Surface makeImage(int width, int height);
Context makeContext(const Surface& surface);

// A length of the editor's pixels at a scale of the editor, in device
// pixels: rounded, halves away from zero, as the editor's kit rounds it.
int scaledLength(int length, double scale);
// An image for a picture of width × height editor pixels at `scale`, and a
// context on it that draws in editor pixels.
Surface makeScaledImage(int width, int height, double scale);
Context makeScaledContext(const Surface& surface, double scale);

struct Colour {
    int r, g, b;
    double a = 1.0;
};

void setColour(cairo_t* cr, Colour colour);
Colour mix(Colour from, Colour to, double amount);

// A rounded rectangle path through pixel centres, so a one-pixel stroke lands
// on the pixels left..right, top..bottom exactly.
void roundedOutlinePath(cairo_t* cr, int left, int top, int right, int bottom, double radius);
// A rounded rectangle path along pixel edges covering left..right-1, top..bottom-1.
void roundedAreaPath(cairo_t* cr, double left, double top, double right, double bottom, double radius);
void fillRect(cairo_t* cr, int left, int top, int right, int bottom, Colour colour);

enum class Weight { regular, bold };

// Caption fonts loaded from their files by path, so the text never depends on
// the machine's font configuration.
class Fonts {
public:
    Fonts(const std::string& regularPath, const std::string& boldPath);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    void select(cairo_t* cr, Weight weight, double size) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

double textWidth(cairo_t* cr, const std::string& text);
// Draws text with its baseline at y, horizontally centred on cx.
void centredText(cairo_t* cr, const std::string& text, double cx, double baseline);
void leftText(cairo_t* cr, const std::string& text, double x, double baseline);

} // namespace artwork
