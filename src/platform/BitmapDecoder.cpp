/*
 * Turns an uncompressed 8-bit palette bitmap into 32-bit pixels, top row first. decodeBitmap tells
 * a whole file from a bare info header and hands both to decodeInfo, which checks sizes and
 * offsets before it reads the palette and rows. Input it refuses gives an empty result, never a
 * partial picture.
 */
#include "platform/BitmapResources.h"

namespace platform {

namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t infoHeaderSize = 40;
// Far beyond any editor picture; keeps a damaged header from asking for
// gigabytes.
constexpr std::int64_t largestSide = 1 << 15;

// Joins the bytes lowest first, so neither the alignment of p nor the machine's byte order
// matters. The caller makes sure four bytes are there.
std::uint32_t read32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t read16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Decodes header, palette and rows starting at info; pixelOffset, when not 0,
// is where the rows start counted from info (a file's header says so).
BitmapPixels decodeInfo(const unsigned char* info, std::size_t size, std::size_t pixelOffset)
{
    if (size < infoHeaderSize)
        return {};
    const std::uint32_t headerSize = read32(info);
    const std::int64_t width = static_cast<std::int32_t>(read32(info + 4));
    // Sign-extended to 64 bits, so that negating even the lowest 32-bit height cannot overflow.
    const std::int64_t rawHeight = static_cast<std::int32_t>(read32(info + 8));
    const std::uint16_t planes = read16(info + 12);
    const std::uint16_t bitsPerPixel = read16(info + 14);
    const std::uint32_t compression = read32(info + 16);
    std::uint32_t colours = read32(info + 32);
    if (headerSize < infoHeaderSize || headerSize > size || planes != 1 || bitsPerPixel != 8 || compression != 0)
        return {};
    const bool bottomUp = rawHeight > 0;
    const std::int64_t height = bottomUp ? rawHeight : -rawHeight;
    if (width <= 0 || height <= 0 || width > largestSide || height > largestSide)
        return {};
    if (colours == 0)
        colours = 256;
    if (colours > 256)
        return {};

    const std::size_t paletteStart = headerSize;
    const std::size_t paletteEnd = paletteStart + 4 * static_cast<std::size_t>(colours);
    const std::size_t rowsStart = pixelOffset != 0 ? pixelOffset : paletteEnd;
    // Rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 3) & ~static_cast<std::size_t>(3);
    // rowsStart is checked against size before the subtraction, which could otherwise wrap.
    // Dividing the remaining bytes by the row size avoids a product that might overflow.
    if (paletteEnd > size || rowsStart < paletteEnd || rowsStart > size ||
        (size - rowsStart) / rowBytes < static_cast<std::size_t>(height))
        return {};

    std::uint32_t palette[256];
    for (std::uint32_t i = 0; i < colours; ++i)
        palette[i] = 0xFF000000u | (read32(info + paletteStart + 4 * i) & 0xFFFFFFu);

    BitmapPixels bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::int64_t y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first: with 3 rows, output row 0 comes
        // from stored row 2.
        const std::int64_t stored = bottomUp ? height - 1 - y : y;
        const unsigned char* row = info + rowsStart + static_cast<std::size_t>(stored) * rowBytes;
        std::uint32_t* out = bitmap.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::int64_t x = 0; x < width; ++x) {
            // Palette slots from colours upwards were never filled, so a pixel that names one
            // rejects the whole picture.
            if (row[x] >= colours)
                return {};
            out[x] = palette[row[x]];
        }
    }
    return bitmap;
}

} // namespace

BitmapPixels decodeBitmap(const unsigned char* data, std::size_t size)
{
    if (data == nullptr)
        return {};
    if (size >= fileHeaderSize && data[0] == 'B' && data[1] == 'M') {
        const std::uint32_t pixelOffset = read32(data + 10);
        // A smaller offset would point into the headers. Refusing it also keeps the subtraction
        // below from wrapping or giving 0, which decodeInfo takes as no offset. An offset of 1078
        // becomes 1064, just past a 40-byte header and 256 palette entries.
        if (pixelOffset < fileHeaderSize + infoHeaderSize)
            return {};
        return decodeInfo(data + fileHeaderSize, size - fileHeaderSize, pixelOffset - fileHeaderSize);
    }
    return decodeInfo(data, size, 0);
}

} // namespace platform
