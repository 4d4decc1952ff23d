// Rasterises the editor's fonts into a C++ source the kit compiles in, so
// the plug-in links no font library and draws the same pixels everywhere.
//
//   glyph-atlas <font file> <output.cpp> <name>=<pixel size> ...
//
// Each <name> becomes kit::fonts::<name>(): the Latin-1 printable characters
// at that FreeType pixel size (em height), hinted and anti-aliased. A size
// may have a fraction (9 pixels at 125 % are 11.25).

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct GlyphRecord {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::size_t offset = 0;
};

bool isPrintable(unsigned c) { return (c >= 32 && c < 127) || (c >= 160 && c <= 255); }

bool setSize(FT_Face face, double pixels)
{
    if (pixels == std::floor(pixels)) return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0;
    // At 72 dots per inch a point is a pixel; the size is in 1/64ths.
    return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixels * 64)), 72, 72) == 0;
}

bool emitFont(FT_Face face, const std::string& name, double pixels, std::ostream& out)
{
    if (!setSize(face, pixels)) {
        std::cerr << "glyph-atlas: cannot set pixel size " << pixels << "\n";
        return false;
    }
    std::vector<GlyphRecord> glyphs(256);
    std::vector<unsigned char> coverage;
    for (unsigned c = 0; c < 256; ++c) {
        if (!isPrintable(c)) continue;
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
            std::cerr << "glyph-atlas: cannot render character " << c << "\n";
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        GlyphRecord& g = glyphs[c];
        g.width = static_cast<int>(bitmap.width);
        g.height = static_cast<int>(bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.offset = coverage.size();
        if (g.width > 255 || g.height > 255 || g.advance > 255 || g.advance <= 0 || g.left < -128 || g.left > 127 ||
            g.top < -128 || g.top > 127) {
            std::cerr << "glyph-atlas: character " << c << " does not fit the atlas record\n";
            return false;
        }
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            coverage.insert(coverage.end(), row, row + g.width);
        }
    }
    const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);

    out << "// " << name << ": " << face->family_name << " " << face->style_name << ", " << pixels
        << " pixels per em, ascent " << ascent << ", descent " << descent << "\n";
    out << "const std::uint8_t " << name << "Coverage[] = {";
    for (std::size_t i = 0; i < coverage.size(); ++i) out << (i % 24 == 0 ? "\n" : "") << int(coverage[i]) << ",";
    if (coverage.empty()) out << "0";
    out << "\n};\n\n";
    out << "const Glyph " << name << "Glyphs[256] = {\n";
    for (unsigned c = 0; c < 256; ++c) {
        const GlyphRecord& g = glyphs[c];
        out << "    {" << g.width << ", " << g.height << ", " << g.left << ", " << g.top << ", " << g.advance << ", "
            << g.offset << "u},";
        if (isPrintable(c) && c != '\\' && c < 127) out << " // " << static_cast<char>(c);
        out << "\n";
    }
    out << "};\n\n";
    out << "const Font " << name << "Font{\"" << face->family_name << "\", " << std::lround(pixels) << ", "
        << ascent << ", " << descent << ", " << name << "Glyphs, " << name << "Coverage};\n\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: glyph-atlas <font file> <output.cpp> <name>=<pixel size> ...\n";
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::cerr << "glyph-atlas: cannot start FreeType\n";
        return 1;
    }
    // The full bytecode hinting of the font's own instructions snaps stems
    // to whole pixels both ways, as small text on the original platform
    // looks; the newer default hints only vertically and leaves thin letters
    // like "i" and "l" as two grey columns at 9 pixels.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(library, "truetype", "interpreter-version", &interpreter);
    FT_Face face = nullptr;
    if (FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::cerr << "glyph-atlas: cannot open " << argv[1] << "\n";
        FT_Done_FreeType(library);
        return 1;
    }

    std::ostringstream body;
    std::vector<std::string> names;
    bool ok = true;
    for (int i = 3; i < argc && ok; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::cerr << "glyph-atlas: expected <name>=<pixel size>, got " << argument << "\n";
            ok = false;
            break;
        }
        const std::string name = argument.substr(0, equals);
        const double pixels = std::atof(argument.c_str() + equals + 1);
        if (pixels <= 0 || pixels > 64) {
            std::cerr << "glyph-atlas: bad pixel size in " << argument << "\n";
            ok = false;
            break;
        }
        names.push_back(name);
        ok = emitFont(face, name, pixels, body);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) return 1;

    const std::string output = argv[2];
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << "// Generated by glyph-atlas; do not edit.\n#include \"kit/Font.h\"\n\n#include <cstdint>\n\n"
            << "namespace kit::fonts {\n\nnamespace {\n\n"
            << body.str() << "} // namespace\n\n";
        for (const auto& name : names) out << "const Font& " << name << "() { return " << name << "Font; }\n";
        out << "\n} // namespace kit::fonts\n";
        if (!out) {
            std::cerr << "glyph-atlas: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << "glyph-atlas: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
