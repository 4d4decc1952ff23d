#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A bitmap decoded into plain pixels: 0xAARRGGBB (alpha always 0xFF for the
// library's own bitmaps), rows top to bottom, width pixels a row.
struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    explicit operator bool() const { return width > 0 && height > 0; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes an uncompressed 8-bit palette bitmap, given either as a bitmap
// file (starting "BM") or as the bare header, palette and rows a Windows
// bitmap resource holds. Anything else, or anything truncated or
// inconsistent, gives an empty BitmapPixels.
BitmapPixels decodeBitmap(const unsigned char* data, std::size_t size);

// The library's bitmap resource with that number (100 to 104 are the
// editor's), decoded; empty when the library has none of that number.
BitmapPixels loadBitmapResource(int id);

// The same bitmap drawn for the editor at `percent` (125 to 300): a bitmap
// file compressed with zlib, embedded under type "SCALEDBITMAP" and a name
// of the number and the percentage ("B103_150"). Empty when the library has
// none or its data is damaged.
BitmapPixels loadScaledBitmapResource(int id, int percent);

// A compressed resource's bytes: four bytes of the unpacked size, least
// significant first, then one zlib stream. Empty when the data is damaged
// or would unpack to more than `limit` bytes.
std::vector<unsigned char> unpackResource(const unsigned char* data, std::size_t size, std::size_t limit);

} // namespace platform
