/*
 * Reduces a cairo image to a palette of at most 256 colours plus one index per pixel, and turns
 * that form into a Windows bitmap or back into a cairo surface. Quantising counts the distinct
 * colours, chooses a palette from the counts, then maps each distinct colour to its nearest entry.
 * Colours travel throughout as 0x00RRGGBB integers, which the histogram, the palette and the
 * bitmap writer share. Nothing is kept between calls, and ties are settled by fixed rules so that
 * a picture gives a repeatable result.
 */
#include "IndexedImage.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <stdexcept>

namespace artwork {

namespace {

// Indices are stored in one byte, so a larger palette could not be addressed.
constexpr std::size_t paletteSize = 256;
// Colours kept exactly, whatever else the picture holds: the flat fills,
// outlines and text colours all come first by count.
constexpr std::size_t exactColours = 96;

// A distinct colour with the number of pixels that have it; the count is at least 1 because it
// comes from the histogram.
struct Weighted {
    std::uint32_t colour;
    std::uint64_t count;
};

// Channel 0 is red, 1 green and 2 blue: for 0x123456, channel 0 shifts by 16 and gives 0x12,
// channel 2 shifts by 0 and gives 0x56.
int channel(std::uint32_t colour, int which)
{
    return static_cast<int>((colour >> (16 - 8 * which)) & 0xFF);
}

// Median cut over the rare colours: split the box with the widest channel
// range at its weighted median until there are enough boxes; each box gives
// its weighted mean.
std::vector<std::uint32_t> medianCut(std::vector<Weighted> colours, std::size_t boxes)
{
    // A half-open range of positions in colours. The boxes never overlap, so sorting inside one
    // leaves the others intact.
    struct Box {
        std::size_t begin, end;
    };
    // Returns the largest spread of any channel and stores that channel in widest. Equal spreads
    // keep the earlier channel, and starting at -1 means widest is set even when the spread is 0.
    auto range = [&colours](const Box& box, int& widest) {
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            int low = 255, high = 0;
            for (std::size_t i = box.begin; i < box.end; ++i) {
                low = std::min(low, channel(colours[i].colour, c));
                high = std::max(high, channel(colours[i].colour, c));
            }
            if (high - low > best) {
                best = high - low;
                widest = c;
            }
        }
        return best;
    };
    std::vector<Box> list{{0, colours.size()}};
    while (list.size() < boxes) {
        // One past the last box means that nothing was picked. It stays so when every box is down
        // to a single colour, and the loop then ends with fewer boxes than asked for.
        std::size_t pick = list.size();
        int pickRange = 0, pickChannel = 0;
        for (std::size_t b = 0; b < list.size(); ++b) {
            if (list[b].end - list[b].begin < 2)
                continue;
            int widest = 0;
            const int r = range(list[b], widest);
            if (r > pickRange) {
                pickRange = r;
                pick = b;
                pickChannel = widest;
            }
        }
        if (pick == list.size())
            break;
        Box box = list[pick];
        // Equal channel values fall back to the whole colour. The colours are distinct, so the
        // order is fully determined even though std::sort is not stable.
        std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  colours.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [pickChannel](const Weighted& a, const Weighted& b) {
                      const int ca = channel(a.colour, pickChannel), cb = channel(b.colour, pickChannel);
                      return ca != cb ? ca < cb : a.colour < b.colour;
                  });
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        // Move the split forward until the left part holds at least half the pixels. Counts 5, 1,
        // 1 split after the first; counts 1, 1, 6 split after the second. The loop stops before
        // the last colour, so neither part is ever empty.
        std::uint64_t running = 0;
        std::size_t split = box.begin + 1;
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            running += colours[i].count;
            split = i + 1;
            if (2 * running >= total)
                break;
        }
        list[pick] = {box.begin, split};
        list.push_back({split, box.end});
    }
    std::vector<std::uint32_t> result;
    for (const Box& box : list) {
        std::array<std::uint64_t, 3> sum{};
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < 3; ++c)
                sum[c] += static_cast<std::uint64_t>(channel(colours[i].colour, c)) * colours[i].count;
            total += colours[i].count;
        }
        // Adding half the total rounds to the nearest value: 10 once and 13 three times sum to 49,
        // and (49 + 2) / 4 gives 12. The total cannot be 0, as a box holds at least one counted
        // colour.
        std::uint32_t mean = 0;
        for (int c = 0; c < 3; ++c)
            mean |= static_cast<std::uint32_t>((sum[c] + total / 2) / total) << (16 - 8 * c);
        result.push_back(mean);
    }
    return result;
}

// Compares squared distances over the three channels. A colour present in the palette has distance
// 0 and so maps to itself; between equal distances the lowest index wins. The result fits a byte
// only while the palette has at most 256 entries.
std::uint8_t nearest(const std::vector<std::uint32_t>& palette, std::uint32_t colour)
{
    std::size_t best = 0;
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = channel(palette[i], c) - channel(colour, c);
            distance += d * d;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

void put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

IndexedImage quantise(const Surface& image)
{
    cairo_surface_t* surface = image.get();
    // Cairo may still hold pending drawing, which has to reach the pixels before they are read
    // directly.
    cairo_surface_flush(surface);
    IndexedImage result;
    result.width = cairo_image_surface_get_width(surface);
    result.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stride bytes apart, which can be more than 4 * width. The four bytes are copied
    // into an integer in the machine's own byte order, and the mask drops the top byte so that it
    // cannot make equal colours look different.
    auto colourAt = [&](int x, int y) {
        std::uint32_t value;
        std::copy_n(data + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x), 4,
                    reinterpret_cast<unsigned char*>(&value));
        return value & 0xFFFFFF;
    };

    // An ordered map yields the colours in ascending order, which gives the later steps a fixed
    // starting order.
    std::map<std::uint32_t, std::uint64_t> histogram;
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            ++histogram[colourAt(x, y)];

    std::vector<Weighted> colours;
    for (const auto& [colour, count] : histogram)
        colours.push_back({colour, count});
    if (colours.size() <= paletteSize) {
        for (const Weighted& w : colours)
            result.palette.push_back(w.colour);
    } else {
        // Stability keeps equally frequent colours in ascending order, so the choice of the exact
        // ones is repeatable. More than 256 colours exist here, so at least 161 remain for the 160
        // shared entries.
        std::stable_sort(colours.begin(), colours.end(),
                         [](const Weighted& a, const Weighted& b) { return a.count > b.count; });
        for (std::size_t i = 0; i < exactColours; ++i)
            result.palette.push_back(colours[i].colour);
        std::vector<Weighted> rare(colours.begin() + exactColours, colours.end());
        for (std::uint32_t mean : medianCut(std::move(rare), paletteSize - exactColours))
            result.palette.push_back(mean);
    }

    // The palette search runs once per distinct colour instead of once per pixel.
    std::map<std::uint32_t, std::uint8_t> lookup;
    for (const auto& entry : histogram)
        lookup[entry.first] = nearest(result.palette, entry.first);
    result.indices.resize(static_cast<std::size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            result.indices[static_cast<std::size_t>(y) * result.width + x] = lookup[colourAt(x, y)];
    return result;
}

std::vector<unsigned char> encodeBmp(const IndexedImage& image)
{
    // Bitmap rows are padded to a multiple of four bytes: a width of 42 takes 44 bytes, a width of
    // 36 stays at 36.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) + 3) & ~3u;
    const std::uint32_t paletteBytes = 4 * static_cast<std::uint32_t>(image.palette.size());
    // File header, info header and palette come before the pixels; with a full palette they start
    // at byte 1078.
    const std::uint32_t pixelOffset = 14 + 40 + paletteBytes;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);

    std::vector<unsigned char> out;
    out.reserve(pixelOffset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + pixelBytes);
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(image.width));
    put32(out, static_cast<std::uint32_t>(image.height)); // positive: bottom-up rows
    put16(out, 1);
    put16(out, 8);
    put32(out, 0); // uncompressed
    put32(out, pixelBytes);
    put32(out, 2835); // 72 dots per inch
    put32(out, 2835);
    // The palette may hold fewer than 256 colours, so its real length is written for readers to
    // find where it ends.
    put32(out, static_cast<std::uint32_t>(image.palette.size()));
    put32(out, 0);
    for (std::uint32_t colour : image.palette)
        put32(out, colour); // blue, green, red, reserved in file order
    // Indices are kept top row first, so the rows are walked backwards to match the positive
    // height in the header.
    for (int y = image.height - 1; y >= 0; --y) {
        const auto row = image.indices.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        out.insert(out.end(), row, row + image.width);
        out.resize(out.size() + (rowBytes - static_cast<std::uint32_t>(image.width)), 0);
    }
    return out;
}

Surface expand(const IndexedImage& image)
{
    Surface surface = makeImage(image.width, image.height);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Palette entries have a zero top byte, which would read as transparent, so full alpha
            // is added.
            const std::uint32_t value = image.pixel(x, y) | 0xFF000000u;
            std::copy_n(reinterpret_cast<const unsigned char*>(&value), 4,
                        data + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x));
        }
    }
    // Cairo has to be told that the pixels were changed behind its back before it uses the surface
    // again.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writePng(const Surface& image, const std::string& path)
{
    if (cairo_surface_write_to_png(image.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

} // namespace artwork
