/*
 * Turns pixels into RGB rows, wraps the rows in a zlib stream and places that between the header
 * and end chunks. The whole file is built in memory and then written at once. Multi-byte PNG
 * fields and the closing zlib checksum are big-endian, whereas the lengths of stored blocks are
 * little-endian.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Writes 0xAARRGGBB pixels as an RGB PNG file, for looking at what a test
// drew. The image data is stored uncompressed (zlib "stored" blocks), which
// every PNG reader accepts; no compression library is needed.

namespace testsupport {

namespace png_detail {

// The value is inverted on entry and on return, so passing an earlier result as crc continues the
// sum over further data.
inline std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, which applies
        // the polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void chunk(std::vector<std::uint8_t>& file, const char* type, const std::vector<std::uint8_t>& data)
{
    put32(file, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    file.insert(file.end(), body.begin(), body.end());
    // The checksum covers the type and the data but not the length.
    put32(file, crc32(body.data(), body.size()));
}

} // namespace png_detail

// stride counts pixels, not bytes, and may exceed width; alpha is dropped.
inline bool writePng(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride)
{
    using namespace png_detail;
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * width));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * stride + x];
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }
    std::vector<std::uint8_t> zlib{0x78, 0x01};
    std::size_t done = 0;
    // A stored block's length has 16 bits, so 70000 bytes go out as 65535 marked 0 and 4465 marked
    // 1, the last-block flag. Testing at the end gives even an empty image its one final block.
    do {
        const std::size_t block = std::min<std::size_t>(raw.size() - done, 65535);
        zlib.push_back(done + block == raw.size() ? 1 : 0);
        zlib.push_back(static_cast<std::uint8_t>(block));
        zlib.push_back(static_cast<std::uint8_t>(block >> 8));
        zlib.push_back(static_cast<std::uint8_t>(~block));
        zlib.push_back(static_cast<std::uint8_t>(~block >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                    raw.begin() + static_cast<std::ptrdiff_t>(done + block));
        done += block;
    } while (done < raw.size());
    // Adler-32 of the rows before wrapping, block headers excluded.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(zlib, (b << 16) | a);

    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", zlib);
    chunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

} // namespace testsupport
