/*
 * Resolves Latin-1 codes to glyphs and adds up their advances; a missing character counts with the
 * width of "?".
 */
#include "kit/Font.h"

namespace kit {

const Glyph& Font::glyph(unsigned char c) const
{
    const Glyph& g = glyphs[c];
    if (g.advance == 0 && g.width == 0) return glyphs[static_cast<unsigned char>('?')];
    return g;
}

int Font::textWidth(std::string_view text) const
{
    int width = 0;
    for (char c : text) width += glyph(static_cast<unsigned char>(c)).advance;
    return width;
}

} // namespace kit
