#pragma once

#include "tuning/KeyboardMap.h"
#include "tuning/ReadError.h"
#include "tuning/ScalaScale.h"

#include <cstdint>

// What each of the 128 keys plays: its pitch in cents on the synth's own
// scale (8.175 Hz at 0 cents, key x 100 in equal temperament) and whether it
// plays at all.
struct KeyPitches {
    static constexpr int keyCount = 128;

    float cents[keyCount] = {};
    std::uint8_t plays[keyCount] = {};

    // key x 100 for every key, all played: exactly the pitches without a tuning.
    static KeyPitches equalTemperament();
};

// The keys' pitches for a scale through a map. False (pitches untouched)
// when the map asks for what the scale does not have: an octave degree
// beyond its degrees, or a reference key that plays nothing.
bool tunedPitches(const ScalaScale& scale, const KeyboardMap& map, KeyPitches& pitches, ReadError& error);
