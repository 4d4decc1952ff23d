#include "programs/DisplayForm.h"

#include "programs/ParameterCurves.h"

namespace parameters {

namespace {

using Shape = DisplayShape;

const char* const oscillatorWaveforms[] = {"Saw", "Pulse"};
const char* const offOn[] = {"Off", "On"};
// The LFO modes have always been shown in lower case; typed text matches in any case.
const char* const lfoModes[] = {"off", "on"};
const char* const lfoWaveforms[] = {"Sin", "Saw", "Tri", "Sqr", "Rnd"};
const char* const filterTypes[] = {"LP", "HP"};

constexpr DisplayForm wordsOf(const char* const* words, int count, WordPick pick)
{
    return {Shape::words, {words, count, pick}, {}};
}

constexpr DisplayForm linearOf(double scale, double offset, double unitFactor, const char* format)
{
    return {Shape::linear, {}, {scale, offset, unitFactor, format}};
}

constexpr DisplayForm shapeOf(Shape shape) { return {shape, {}, {}}; }

// In the order of ValueDisplay.
const DisplayForm forms[] = {
    shapeOf(Shape::none),
    wordsOf(oscillatorWaveforms, 2, WordPick::zeroOrNot),
    wordsOf(offOn, 2, WordPick::zeroOrNot),
    wordsOf(lfoModes, 2, WordPick::fromHalf),
    wordsOf(lfoWaveforms, 5, WordPick::menu),
    wordsOf(filterTypes, 2, WordPick::zeroOrNot),
    linearOf(90.0, 5.0, 1.0, "%0.1f"),      // pulsewidth, %
    shapeOf(Shape::semitones),
    shapeOf(Shape::cents),
    linearOf(64.0, -58.0, 1.0, "%.1f"),     // level, dB
    shapeOf(Shape::lfoSpeed),
    linearOf(1.0, 0.0, 1.0, "%.2f"),        // amount
    linearOf(4.999, 0.001, 1000.0, "%.2f"), // attack, ms
    linearOf(3.995, 0.005, 1000.0, "%.2f"), // decay, ms
    linearOf(0.898, 0.002, 1.0, "%.2f"),    // sustain level
    linearOf(2.995, 0.005, 1000.0, "%.2f"), // release, ms
    shapeOf(Shape::shortest),               // velocity depth
};
static_assert(sizeof forms / sizeof forms[0] == static_cast<std::size_t>(ValueDisplay::velocityDepth) + 1,
              "one form for every display");

} // namespace

const DisplayForm& formOf(ValueDisplay display) { return forms[static_cast<std::size_t>(display)]; }

int wordShown(const DisplayWords& words, float value)
{
    switch (words.pick) {
    case WordPick::zeroOrNot:
        return value == 0.0f ? 0 : 1;
    case WordPick::fromHalf:
        return value >= 0.5f ? 1 : 0;
    case WordPick::menu:
        return curves::menu5(value);
    }
    return 0;
}

} // namespace parameters
