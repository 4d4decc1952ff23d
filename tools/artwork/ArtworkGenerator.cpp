// artwork-generator OUTPUT_FOLDER [REGULAR_FONT BOLD_FONT]
//
// Draws the editor's five bitmaps and writes them as 8-bit palette bitmap
// files bitmap100.bmp .. bitmap104.bmp, plus PNG previews for people: each
// bitmap as stored, the knobs' frames side by side, and the whole panel with
// its knobs and switches in place. The same fonts give the same bytes on
// every run.
//
// For every larger scale of the editor (125 % to 300 %) it draws the same
// five again from the same vectors at that size and writes each compressed,
// as bitmap<id>-<percent>.bmp.z (see writeCompressed), with a preview of the
// scaled background as background-<percent>.png.

#include "Artwork.h"
#include "IndexedImage.h"
#include "PanelPreview.h"

#include <cairo.h>
#include <zlib.h>

#include <array>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

constexpr std::array<int, 6> largerScales{125, 150, 175, 200, 250, 300};

void writeBitmap(const std::string& folder, int id, const artwork::IndexedImage& image)
{
    artwork::writeFile(folder + "/bitmap" + std::to_string(id) + ".bmp", artwork::encodeBmp(image));
}

// The bitmap file's size in four bytes, least significant first, then the
// file compressed as one zlib stream: what the library's decoder expects.
void writeCompressed(const std::string& path, const std::vector<unsigned char>& bytes)
{
    uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<unsigned char> out(4 + packedSize);
    const auto size = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(size >> (8 * i));
    if (compress2(out.data() + 4, &packedSize, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        throw std::runtime_error("cannot compress " + path);
    out.resize(4 + packedSize);
    artwork::writeFile(path, out);
}

void generateScaled(const std::string& folder, const artwork::Fonts& fonts, int percent)
{
    using namespace artwork;
    const double scale = percent / 100.0;
    const std::string suffix = "-" + std::to_string(percent);
    const IndexedImage background = quantise(drawBackground(fonts, scale));
    const std::array<std::pair<int, IndexedImage>, 5> bitmaps{{
        {100, background},
        {101, quantise(drawSplash(fonts, scale))},
        {102, quantise(drawLedStrip(scale))},
        {103, quantise(drawKnobStrip(false, scale))},
        {104, quantise(drawKnobStrip(true, scale))},
    }};
    for (const auto& [id, image] : bitmaps)
        writeCompressed(folder + "/bitmap" + std::to_string(id) + suffix + ".bmp.z", encodeBmp(image));
    writePng(expand(background), folder + "/background" + suffix + ".png");
}

void generate(const std::string& folder, const artwork::Fonts& fonts)
{
    using namespace artwork;
    const IndexedImage background = quantise(drawBackground(fonts));
    const IndexedImage splash = quantise(drawSplash(fonts));
    const IndexedImage led = quantise(drawLedStrip());
    const IndexedImage knob = quantise(drawKnobStrip(false));
    const IndexedImage bipolar = quantise(drawKnobStrip(true));

    writeBitmap(folder, 100, background);
    writeBitmap(folder, 101, splash);
    writeBitmap(folder, 102, led);
    writeBitmap(folder, 103, knob);
    writeBitmap(folder, 104, bipolar);

    writePng(expand(background), folder + "/background.png");
    writePng(expand(splash), folder + "/splash.png");
    writePng(composeSplashPreview(splash, fonts), folder + "/splash-preview.png");
    writePng(expand(led), folder + "/led.png");
    writePng(contactSheet(knob, knobFrameHeight, 16), folder + "/knob-frames.png");
    writePng(contactSheet(bipolar, bipolarKnobFrameHeight, 16), folder + "/bipolar-knob-frames.png");
    writePng(composePanelPreview({background, led, knob, bipolar}, fonts), folder + "/panel-preview.png");

    for (int percent : largerScales)
        generateScaled(folder, fonts, percent);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::cerr << "usage: artwork-generator OUTPUT_FOLDER [REGULAR_FONT BOLD_FONT]\n";
        return 2;
    }
    try {
        const std::string regular = argc == 4 ? argv[2] : KESTU_CAPTION_FONT_REGULAR;
        const std::string bold = argc == 4 ? argv[3] : KESTU_CAPTION_FONT_BOLD;
        artwork::Fonts fonts(regular, bold);
        generate(argv[1], fonts);
    } catch (const std::exception& error) {
        std::cerr << "artwork-generator: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
