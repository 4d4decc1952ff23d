#pragma once

// The way back from a parameter's display text to its value, for hosts whose
// users type a value, and the display a value would get once it is set.
namespace parameters {

// Writes the display text the plug-in shows once value is set on index
// (clamped to 0..1, switches snapped as the engine reads them), without
// setting anything: hosts ask for the text of values they only consider.
// Empty for indices without a display. text holds displaySize bytes.
void displayOfValue(int index, float value, char* text);

// Reads a display text, with or without its label ("440.00 Hz" or
// "440.00"; words in any case), into the value that shows it. Numbers
// beyond the parameter's range are taken as its nearest end. False, with
// value untouched, for text that is no display of this parameter and for
// indices without a display.
bool valueFromDisplay(int index, const char* text, float& value);

} // namespace parameters
