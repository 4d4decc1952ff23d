#pragma once

#include "Drawing.h"
#include "PanelLayout.h"

// The five pictures of the editor, each drawn from scratch in full colour.
namespace artwork {

namespace palette {
inline constexpr Colour chassisTop{60, 62, 66};
inline constexpr Colour chassisBottom{44, 46, 50};
inline constexpr Colour panel{219, 219, 219};
inline constexpr Colour outline{36, 36, 38};
inline constexpr Colour panelHighlight{236, 236, 236};
inline constexpr Colour panelShade{205, 205, 205};
inline constexpr Colour title{30, 30, 30};
inline constexpr Colour caption{48, 48, 48};
inline constexpr Colour rule{150, 150, 150};
inline constexpr Colour blue{62, 126, 155};
inline constexpr Colour blueHighlight{96, 156, 182};
inline constexpr Colour blueShade{40, 88, 112};
inline constexpr Colour white{255, 255, 255};
inline constexpr Colour black{0, 0, 0};
} // namespace palette

void drawLogo(cairo_t* cr, const Fonts& fonts, Rect area);

// Each picture is drawn for a scale of the editor: 1 gives its own size,
// 1.5 half as many pixels again each way. Frames of a strip are their
// height at that scale (rounded) apart.
Surface drawBackground(const Fonts& fonts, double scale = 1.0);
Surface drawSplash(const Fonts& fonts, double scale = 1.0);
// Two frames one above the other: off, then lit.
Surface drawLedStrip(double scale = 1.0);
// knobFrames frames one above the other, frame 0 at the lowest position.
Surface drawKnobStrip(bool bipolar, double scale = 1.0);

} // namespace artwork
