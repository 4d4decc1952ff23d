/*
 * Converts between four 8-bit channels and one packed pixel word; the two directions are exact
 * inverses.
 */
#pragma once

#include <cstdint>

namespace kit {

// An 8-bit-per-channel colour; alpha 255 is opaque, 0 draws nothing.
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    // The framebuffer's 0xAARRGGBB word.
    constexpr std::uint32_t pixel() const
    {
        // Widened before shifting, since an alpha of 128 or more shifted by 24 would not fit a
        // signed int. Opaque red gives 0xFFFF0000.
        return (std::uint32_t{alpha} << 24) | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
    }
    static constexpr Colour fromPixel(std::uint32_t p)
    {
        // The narrowing casts keep the low 8 bits, so no masks are needed.
        return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
                static_cast<std::uint8_t>(p >> 24)};
    }
    constexpr bool isTransparent() const { return alpha == 0; }

    // Compares alpha and hidden colour too, so two fully transparent colours can differ.
    friend bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kRed{255, 0, 0};
inline constexpr Colour kBlue{0, 0, 255};
inline constexpr Colour kGrey{128, 128, 128};
inline constexpr Colour kTransparent{0, 0, 0, 0};

} // namespace kit
