#include "editor/CreditLines.h"

#include "version/KestuVersion.h"

namespace credits {

std::vector<Segment> splitLine(std::string_view line)
{
    std::vector<Segment> segments;
    std::string_view rest = line;
    while (!rest.empty()) {
        const std::size_t open = rest.find('<');
        if (open == std::string_view::npos) {
            segments.push_back({std::string(rest), {}});
            break;
        }
        // Text before a "<" becomes its own segment, and the next round starts at the bracket: "By
        // <N;u>" gives "By ", then N with address u.
        if (open > 0) {
            segments.push_back({std::string(rest.substr(0, open)), {}});
            rest.remove_prefix(open);
            continue;
        }
        // A "<" without its ">" takes the rest of the line as its inside.
        const std::size_t close = rest.find('>');
        // In "<N;u> x" close is 4, so inside is the 3 characters "N;u" and 5 are removed. Each
        // round removes at least one character, which ends the loop.
        const std::string_view inside = rest.substr(1, close == std::string_view::npos ? rest.size() - 1 : close - 1);
        rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
        // Only the first ";" separates, so an address may hold more of them.
        const std::size_t separator = inside.find(';');
        if (separator == std::string_view::npos)
            segments.push_back({std::string(inside), {}});
        else
            segments.push_back({std::string(inside.substr(0, separator)), std::string(inside.substr(separator + 1))});
    }
    return segments;
}

std::vector<std::string> creditLines()
{
    const std::string maker = std::string("<Nerovask;") + makerAddress + ">";
    return {
        std::string("Version ") + kestu_version::text,
        std::string(halfLineGap),
        // Latin-1, the text the editor's fonts draw: a copyright sign.
        "\xA9 2026 Nerovask. All rights reserved.",
        std::string(halfLineGap),
        "Development: " + maker,
        "Programming: " + maker,
        "Design/Graphics: " + maker,
        "",
        "VST Plug-In Technology by Steinberg",
    };
}

namespace {

void moveRight(Box& box, int distance)
{
    box.left += distance;
    box.right += distance;
}

} // namespace

Layout layOut(const std::vector<std::string>& lines, const Geometry& geometry,
              const std::function<int(std::string_view)>& textWidth)
{
    Layout layout;
    const int width = geometry.display.right - geometry.display.left;
    Box box{geometry.display.left, geometry.display.top + geometry.lineStep, geometry.display.left + width, 0};
    box.bottom = box.top + geometry.textAreaHeight + geometry.lineStep;

    for (const std::string& line : lines) {
        if (line == halfLineGap) {
            box.top += geometry.lineStep / 2;
            box.bottom += geometry.lineStep / 2;
            continue;
        }
        const std::vector<Segment> segments = splitLine(line);
        std::vector<int> widths;
        int total = 0;
        for (const Segment& segment : segments) {
            widths.push_back(textWidth(segment.text));
            total += widths.back();
        }
        // Centred as a whole: start half the line's width left of the
        // centre, each segment centred on its own half widths.
        Box segmentBox = box;
        moveRight(segmentBox, -(total / 2));
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const int half = widths[i] / 2;
            moveRight(segmentBox, half);
            PlacedSegment placed{segments[i], segmentBox, segmentBox.left + width / 2,
                                 segmentBox.top + (segmentBox.bottom - segmentBox.top) / 2, half};
            if (segments[i].isLink())
                layout.links.push_back({{placed.centreX - half, placed.centreY - geometry.linkHalfHeight,
                                         placed.centreX + half, placed.centreY + geometry.linkHalfHeight},
                                        segments[i].address});
            layout.segments.push_back(std::move(placed));
            moveRight(segmentBox, half);
        }
        box.top += geometry.lineStep;
        box.bottom += geometry.lineStep;
    }
    return layout;
}

} // namespace credits
