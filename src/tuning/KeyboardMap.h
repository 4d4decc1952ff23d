#pragma once

#include "tuning/ReadError.h"

#include <string_view>
#include <vector>

// Which key plays which scale degree, as a Scala .kbm file says it: the keys
// retuned, the key the map starts from, the reference key and the frequency
// it sounds at, the degree that is the map's octave, and one degree per map
// step (unmapped keys play nothing).
struct KeyboardMap {
    static constexpr int unmapped = -1;
    static constexpr int maximumSize = 4096;

    int size = 0; // 0: every key the next degree
    int firstKey = 0;
    int lastKey = 127;
    int middleKey = 60;
    int referenceKey = 69;
    // Cents of the reference frequency on the synth's own scale (8.175 Hz at
    // 0 cents); the standard map's reference is the synth's own A, 6900.
    double referenceCents = 6900.0;
    int octaveDegree = 0; // 0: the scale's period
    std::vector<int> degrees;
    // For messages about the map against a scale.
    int octaveDegreeLine = 0;
    int referenceKeyLine = 0;

    // Middle C on degree 0, every key the next degree, A at the synth's own
    // 6900 cents: equal temperament through it plays today's pitches.
    static KeyboardMap standard() { return {}; }
};

// Reads a .kbm text: comments '!', then map size, first and last key, middle
// key, reference key, reference frequency in Hz, octave degree, and the map's
// degrees (a number or 'x' for none; missing ones at the end are none).
// Answers false with the first fault, the map untouched.
bool readKeyboardMap(std::string_view text, KeyboardMap& map, ReadError& error);
