#pragma once

#include <cstddef>
#include <cstdint>

// The menus among the parameters and their entries, each entry's words in
// one place: the word a menu offers (the editor's pop-up, and an LV2 host's
// list where the display shows no text) and, where the parameter has a
// display, the shorter word it shows. Entry i is stored as i/100.
namespace parameters {

// How a menu reads a value that is none of its entries.
enum class MenuFallback : std::uint8_t {
    lastEntry, // anything but an exact entry is the last one
    nearest,   // the nearest entry, a half rounding up, held to the entries
};

struct MenuEntries {
    const char* const* offered = nullptr;
    const char* const* shown = nullptr; // nullptr: the display shows no text
    int count = 0;
    MenuFallback between = MenuFallback::lastEntry;
};

namespace menus {

template <std::size_t n>
constexpr MenuEntries entriesOf(const char* const (&offered)[n], const char* const (&shown)[n],
                                MenuFallback between = MenuFallback::lastEntry)
{
    return {offered, shown, static_cast<int>(n), between};
}

template <std::size_t n>
constexpr MenuEntries entriesOf(const char* const (&offered)[n], MenuFallback between)
{
    return {offered, nullptr, static_cast<int>(n), between};
}

inline constexpr const char* oscillatorWaveformOffered[] = {"saw", "pulse"};
inline constexpr const char* oscillatorWaveformShown[] = {"Saw", "Pulse"};
inline constexpr const char* lfoWaveformOffered[] = {"sine", "saw", "tri", "square", "rnd"};
inline constexpr const char* lfoWaveformShown[] = {"Sin", "Saw", "Tri", "Sqr", "Rnd"};
inline constexpr const char* filterTypeOffered[] = {"lp", "hp"};
inline constexpr const char* filterTypeShown[] = {"LP", "HP"};
// The velocity curve has no display text; its menu's words are all it has.
inline constexpr const char* velocityCurveOffered[] = {"off", "lin", "log"};

inline constexpr MenuEntries oscillatorWaveform = entriesOf(oscillatorWaveformOffered, oscillatorWaveformShown);
inline constexpr MenuEntries lfoWaveform = entriesOf(lfoWaveformOffered, lfoWaveformShown);
inline constexpr MenuEntries filterType = entriesOf(filterTypeOffered, filterTypeShown);
inline constexpr MenuEntries velocityCurve = entriesOf(velocityCurveOffered, MenuFallback::nearest);

// The entries of a row that is no menu: none. Rows point here rather than
// hold null, so the table's checks read a count, never compare an address
// with null (GCC's null sanitizer makes that no constant expression).
inline constexpr MenuEntries none{};

} // namespace menus

} // namespace parameters
