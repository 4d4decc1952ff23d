#pragma once

#include "programs/ParameterTable.h"

// What each of the parameter table's displays looks like: the shape of its
// text and the numbers of that shape. ParameterDisplay writes the texts from
// these forms and ParameterText reads them back, so the two stay each other's
// inverse by construction.
namespace parameters {

enum class DisplayShape : std::uint8_t {
    none,
    words,     // one word of a short list
    linear,    // (value * scale + offset) * unitFactor, printed with format
    semitones, // whole semitones, -24..24
    cents,     // whole cents, floored
    lfoSpeed,  // Hz on the LFO's speed curve
    shortest,  // the value in two significant digits
};

// Which word a value shows.
enum class WordPick : std::uint8_t {
    zeroOrNot, // the first for exactly 0, the second for anything else
    fromHalf,  // the second from 0.5 on
    menu,      // the entry index/100 of a five-entry menu
};

struct DisplayWords {
    const char* const* words = nullptr;
    int count = 0;
    WordPick pick = WordPick::zeroOrNot;
};

struct LinearDisplay {
    double scale = 1.0;
    double offset = 0.0;
    // Seconds shown as milliseconds: the display multiplies after the offset.
    double unitFactor = 1.0;
    const char* format = "%.2f";
};

struct DisplayForm {
    DisplayShape shape = DisplayShape::none;
    DisplayWords words;
    LinearDisplay linear;
};

const DisplayForm& formOf(ValueDisplay display);

// The position in form.words of the word value shows.
int wordShown(const DisplayWords& words, float value);

} // namespace parameters
