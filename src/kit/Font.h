#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

class Scale;

// One rasterised character of a glyph atlas: its coverage bitmap (one byte
// per pixel, 0 empty .. 255 full) and where it sits against the pen.
struct Glyph {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::int8_t left = 0;     // from the pen to the bitmap's left column
    std::int8_t top = 0;      // from the baseline up to the bitmap's top row
    std::uint8_t advance = 0; // pen movement to the next character
    std::uint32_t offset = 0; // first coverage byte in the atlas
};

// A font rasterised at build time into an atlas: the Latin-1 printable
// characters at one pixel size, hinted and anti-aliased. Text is Latin-1;
// characters the atlas lacks are drawn as "?".
struct Font {
    const char* name;
    int pixelSize;
    int ascent;  // pixels above the baseline of the line's cell
    int descent; // pixels below it
    const Glyph* glyphs;         // 256 entries, indexed by the Latin-1 code
    const std::uint8_t* coverage;

    int lineHeight() const { return ascent + descent; }
    const Glyph& glyph(unsigned char c) const;
    // The pen movement over the whole text, what centring needs.
    int textWidth(std::string_view text) const;
};

namespace fonts {

// The editor's standard font: Arial, character height 9 pixels.
const Font& arial9();
// The splash's font: Arial, character height 11 pixels.
const Font& arial11();

// The same font rasterised for a larger scale (9 px at 150 % is Arial at
// 13.5 px); fonts without scaled atlases come back as they are.
const Font& scaled(const Font& font, Scale scale);

} // namespace fonts

} // namespace kit
