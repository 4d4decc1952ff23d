#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The about splash's text: its lines, the small link markup in them and
// where each piece lands, apart from any drawing so it can be checked on
// its own.
namespace credits {

// "<text;address>" in a line is a link showing text; "<text>" is plain text.
struct Segment {
    std::string text;
    std::string address; // empty for plain text

    bool isLink() const { return !address.empty(); }
    friend bool operator==(const Segment&, const Segment&) = default;
};

std::vector<Segment> splitLine(std::string_view line);

// The maker's site, where the names in the credits lead.
inline constexpr const char* makerAddress = "https://www.nerovask.com/";

// The nine lines as the editor gives them to the splash.
std::vector<std::string> creditLines();

// A line that is exactly this is a half-height gap.
inline constexpr std::string_view halfLineGap = "\n";

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const Box&, const Box&) = default;
};

// One segment where it is drawn: its text centred on (centreX, centreY),
// halfWidth either side; a link's clickable area and underline.
struct PlacedSegment {
    Segment segment;
    Box textBox; // the box the text is centred in
    int centreX = 0;
    int centreY = 0;
    int halfWidth = 0;
};

struct LinkArea {
    Box area; // edges included
    std::string address;

    bool contains(int x, int y) const { return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom; }
    friend bool operator==(const LinkArea&, const LinkArea&) = default;
};

struct Layout {
    std::vector<PlacedSegment> segments;
    std::vector<LinkArea> links;
};

struct Geometry {
    Box display;        // the open splash's rectangle
    int lineStep = 12;  // also the gap above the first line
    int textAreaHeight = 90;
    int linkHalfHeight = 5; // a link's area above and below its centre
};

// Lays the lines out: each one centred as a whole on the display's width,
// its segments left to right, its text centred in a box lineStep +
// textAreaHeight high that moves down a line step per line (half a step
// for a gap). `textWidth` measures a text in the splash's font.
Layout layOut(const std::vector<std::string>& lines, const Geometry& geometry,
              const std::function<int(std::string_view)>& textWidth);

} // namespace credits
