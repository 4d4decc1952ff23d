#pragma once

#include <string>
#include <string_view>

// How the editor's controls turn their own state into parameter values and
// back. Parameter values are 0..1; the plug-in snaps and decodes them itself.
namespace transforms {

// The leading decimal number of a typed text (sign, digits, fraction,
// exponent), or 0 when the text does not start with one.
double leadingNumber(std::string_view text);

// A semitone field's typed text as a parameter value: t / 48 + 0.5, clamped.
float semitoneValueFromText(std::string_view text);

// The whole number of semitones a parameter value stands for; an exact half
// rounds down.
int semitonesOf(float value);

// What a semitone field shows for its stored text: the leading integer,
// clamped to -24 .. +24.
std::string semitoneText(std::string_view storedText);

// The menu entry a parameter value selects: the nearest of value × scale (a
// half rounding up), clamped to the entries there are.
int menuEntryOf(float value, float scale, int entryCount);

} // namespace transforms
