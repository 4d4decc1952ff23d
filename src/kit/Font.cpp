#include "kit/Font.h"

#include "kit/Scale.h"

#include <array>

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

namespace kit::fonts {

// Made by glyph-atlas beside arial9 and arial11.
const Font& arial9_125();
const Font& arial9_150();
const Font& arial9_175();
const Font& arial9_200();
const Font& arial9_250();
const Font& arial9_300();
const Font& arial11_125();
const Font& arial11_150();
const Font& arial11_175();
const Font& arial11_200();
const Font& arial11_250();
const Font& arial11_300();

const Font& scaled(const Font& font, Scale scale)
{
    using Atlas = const Font& (*)();
    static constexpr std::array<Atlas, Scale::percents.size()> nine{arial9, arial9_125, arial9_150, arial9_175,
                                                                   arial9_200, arial9_250, arial9_300};
    static constexpr std::array<Atlas, Scale::percents.size()> eleven{arial11, arial11_125, arial11_150, arial11_175,
                                                                     arial11_200, arial11_250, arial11_300};
    if (scale.isUnity()) return font;
    const auto index = static_cast<std::size_t>(scale.index());
    if (&font == &arial9()) return nine[index]();
    if (&font == &arial11()) return eleven[index]();
    return font;
}

} // namespace kit::fonts
