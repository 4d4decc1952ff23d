// kestu-status-picture: draws the standalone program's status bar headless,
// connected at RATE and BLOCK, and writes it as a binary PPM file; prints
// where the link's text is, so a test can find those pixels on screen.
//
//   kestu-status-picture OUTPUT.ppm RATE BLOCK

#include "kit/headless/HeadlessWindow.h"
#include "standalone/StatusBar.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kestu-status-picture OUTPUT.ppm RATE BLOCK\n");
        return 2;
    }
    standalone::JackStatus status;
    status.connected = true;
    status.sampleRate = static_cast<std::uint32_t>(std::atoi(argv[2]));
    status.blockSize = static_cast<std::uint32_t>(std::atoi(argv[3]));
    standalone::LinkStatus link;
    link.status = [status] { return status; };
    link.midiSources = link.audioDestinations = [] { return std::vector<standalone::PortChoice>{}; };
    link.toggleMidiSource = link.toggleAudioDestination = [](const std::string&) {};

    kit::headless::install();
    standalone::StatusBar bar(link, 633, kit::Scale{});
    static int parent;
    if (!bar.open(&parent))
        return 1;
    bar.idle();
    const kit::OffscreenImage& picture = bar.picture();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr)
        return 1;
    std::fprintf(file, "P6\n%d %d\n255\n", picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t p = picture.pixel(x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, file);
        }
    std::fclose(file);
    const kit::Rect area = bar.textArea();
    std::printf("%d %d %d %d\n", area.left, area.top, area.right, area.bottom);
    return 0;
}
