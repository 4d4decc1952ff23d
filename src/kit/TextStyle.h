#pragma once

#include "kit/Colour.h"
#include "kit/DrawContext.h"
#include "kit/Font.h"

namespace kit {

// How a text-showing control looks. A transparent back colour fills
// nothing, a transparent frame colour draws no outline.
struct TextStyle {
    const Font* font = &fonts::arial9();
    Colour fontColour = kWhite;
    Colour backColour = kBlack;
    Colour frameColour = kBlack;
    TextAlign align = TextAlign::kCentre;
};

} // namespace kit
