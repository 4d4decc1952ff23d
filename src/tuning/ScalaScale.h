#pragma once

#include "tuning/ReadError.h"

#include <string>
#include <string_view>
#include <vector>

// A scale as a Scala .scl file gives it: its description (the file's first
// line that is not a comment, the scale's name) and its degrees in cents
// above the unison, the last one the period the scale repeats at.
struct ScalaScale {
    // More degrees than any tuning has: a count above this is a damaged file.
    static constexpr int maximumDegrees = 4096;

    std::string description;
    std::vector<double> degrees;

    // Cents of degree d of the endless scale: whole periods plus a degree of
    // one period. Degree 0 is the unison, 0 cents.
    double centsOf(long long degree) const;
    int size() const { return static_cast<int>(degrees.size()); }
    double period() const { return degrees.back(); }

    // Twelve equal semitones of 100 cents: what plays without a scale.
    static ScalaScale equalTemperament();
};

// Reads an .scl text: comments '!', the description, the degree count, then
// one degree a line, in cents (a number with a point) or as a ratio ("3/2",
// or a whole number "2"); what follows a value on its line is ignored.
// Answers false with the first fault (and leaves scale alone) for a missing
// count or degree, text that is no value, a ratio that is not positive, a
// count outside 1..4096.
bool readScalaScale(std::string_view text, ScalaScale& scale, ReadError& error);
