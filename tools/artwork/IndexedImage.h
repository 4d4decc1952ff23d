#pragma once

#include "Drawing.h"

#include <cstdint>
#include <string>
#include <vector>

// The editor's bitmaps are stored with an 8-bit palette, which keeps the
// library small. Quantising is deterministic: the same picture always gives
// the same palette and indices.
namespace artwork {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB, at most 256
    std::vector<std::uint8_t> indices;  // rows top to bottom

    std::uint32_t pixel(int x, int y) const { return palette[indices[static_cast<std::size_t>(y) * width + x]]; }
};

// Every colour that occurs often keeps its exact value; the rare ones
// (anti-aliased edges, gradients) share the remaining entries.
IndexedImage quantise(const Surface& image);

// The picture as a Windows bitmap file: 8 bits per pixel, bottom-up rows.
std::vector<unsigned char> encodeBmp(const IndexedImage& image);

// The indexed picture back in full colour, for previews.
Surface expand(const IndexedImage& image);

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
void writePng(const Surface& image, const std::string& path);

} // namespace artwork
