#include "programs/DisplayForm.h"

#include "programs/ParameterCurves.h"

namespace parameters {

namespace {

using Shape = DisplayShape;

const char* const offOn[] = {"Off", "On"};
// The LFO modes have always been shown in lower case; typed text matches in any case.
const char* const lfoModes[] = {"off", "on"};

constexpr DisplayForm wordsOf(const char* const* words, int count, WordPick pick)
{
    return {Shape::words, {words, count, pick}, {}};
}

// A menu shows the words of its entries (ParameterMenus.h).
constexpr DisplayForm wordsOf(const MenuEntries& menu, WordPick pick) { return wordsOf(menu.shown, menu.count, pick); }

constexpr DisplayForm linearOf(double scale, double offset, double unitFactor, const char* format)
{
    return {Shape::linear, {}, {scale, offset, unitFactor, format}};
}

constexpr DisplayForm shapeOf(Shape shape) { return {shape, {}, {}}; }

} // namespace

// A switch rather than a table in the enum's order: each display names its
// form, and a display without one fails to compile.
const DisplayForm& formOf(ValueDisplay display)
{
    static constexpr DisplayForm none = shapeOf(Shape::none);
    static constexpr DisplayForm oscillatorWaveform = wordsOf(menus::oscillatorWaveform, WordPick::zeroOrNot);
    static constexpr DisplayForm offOnSwitch = wordsOf(offOn, 2, WordPick::zeroOrNot);
    static constexpr DisplayForm lfoMode = wordsOf(lfoModes, 2, WordPick::fromHalf);
    static constexpr DisplayForm lfoWaveform = wordsOf(menus::lfoWaveform, WordPick::menu);
    static constexpr DisplayForm filterType = wordsOf(menus::filterType, WordPick::zeroOrNot);
    static constexpr DisplayForm pulsewidth = linearOf(90.0, 5.0, 1.0, "%0.1f");   // %
    static constexpr DisplayForm semitones = shapeOf(Shape::semitones);
    static constexpr DisplayForm cents = shapeOf(Shape::cents);
    static constexpr DisplayForm level = linearOf(64.0, -58.0, 1.0, "%.1f");       // dB
    static constexpr DisplayForm lfoSpeed = shapeOf(Shape::lfoSpeed);
    static constexpr DisplayForm amount = linearOf(1.0, 0.0, 1.0, "%.2f");
    static constexpr DisplayForm attackTime = linearOf(4.999, 0.001, 1000.0, "%.2f"); // ms
    static constexpr DisplayForm decayTime = linearOf(3.995, 0.005, 1000.0, "%.2f");  // ms
    static constexpr DisplayForm sustainLevel = linearOf(0.898, 0.002, 1.0, "%.2f");
    static constexpr DisplayForm releaseTime = linearOf(2.995, 0.005, 1000.0, "%.2f"); // ms
    static constexpr DisplayForm velocityDepth = shapeOf(Shape::shortest);
    switch (display) {
    case ValueDisplay::none: return none;
    case ValueDisplay::oscillatorWaveform: return oscillatorWaveform;
    case ValueDisplay::offOn: return offOnSwitch;
    case ValueDisplay::lfoMode: return lfoMode;
    case ValueDisplay::lfoWaveform: return lfoWaveform;
    case ValueDisplay::filterType: return filterType;
    case ValueDisplay::pulsewidth: return pulsewidth;
    case ValueDisplay::semitones: return semitones;
    case ValueDisplay::cents: return cents;
    case ValueDisplay::level: return level;
    case ValueDisplay::lfoSpeed: return lfoSpeed;
    case ValueDisplay::amount: return amount;
    case ValueDisplay::attackTime: return attackTime;
    case ValueDisplay::decayTime: return decayTime;
    case ValueDisplay::sustainLevel: return sustainLevel;
    case ValueDisplay::releaseTime: return releaseTime;
    case ValueDisplay::velocityDepth: return velocityDepth;
    }
    return none;
}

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
