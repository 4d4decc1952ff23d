// artwork-generator OUTPUT_FOLDER [REGULAR_FONT BOLD_FONT]
//
// Draws the editor's five bitmaps and writes them as 8-bit palette bitmap
// files bitmap100.bmp .. bitmap104.bmp, plus PNG previews for people: each
// bitmap as stored, the knobs' frames side by side, and the whole panel with
// its knobs and switches in place. The same fonts give the same bytes on
// every run.

#include "Artwork.h"
#include "IndexedImage.h"
#include "PanelPreview.h"

#include <cairo.h>

#include <exception>
#include <iostream>
#include <string>

namespace {

void writeBitmap(const std::string& folder, int id, const artwork::IndexedImage& image)
{
    artwork::writeFile(folder + "/bitmap" + std::to_string(id) + ".bmp", artwork::encodeBmp(image));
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
