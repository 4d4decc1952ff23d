#include "programs/ParameterText.h"

#include "programs/ParameterCurves.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterTable.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace parameters {

namespace {

// The engine reads these switches as exactly 0 or 1, and their displays show
// that reading: on from one half for the oscillator and noise switches, above
// one half for the LFO modes.
bool switchesAtHalf(int index) { return index == 5 || index == 11 || index == 17 || index == 28 || index == 46; }
bool switchesAboveHalf(int index) { return index == 18 || index == 41; }

float clampUnit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Compares the first length characters in any case.
bool startsWithWord(const char* text, const char* word, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

const char* skipSpaces(const char* text)
{
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// What may follow a number or word: nothing, or the parameter's label after
// optional spaces, then nothing.
bool onlyLabelFollows(int index, const char* rest)
{
    rest = skipSpaces(rest);
    if (*rest == '\0')
        return true;
    const char* label = labelOf(index);
    const std::size_t length = std::strlen(label);
    if (length == 0 || !startsWithWord(rest, label, length))
        return false;
    return *skipSpaces(rest + length) == '\0';
}

bool readNumber(int index, const char* text, double& number)
{
    text = skipSpaces(text);
    char* end = nullptr;
    number = std::strtod(text, &end);
    if (end == text || !std::isfinite(number))
        return false;
    return onlyLabelFollows(index, end);
}

// Matches a word of words[] (any case, label allowed after it); its position.
int readWord(int index, const char* text, const char* const* words, int count)
{
    text = skipSpaces(text);
    for (int i = 0; i < count; ++i) {
        const std::size_t length = std::strlen(words[i]);
        if (startsWithWord(text, words[i], length) && onlyLabelFollows(index, text + length))
            return i;
    }
    return -1;
}

float entryValue(int entry) { return static_cast<float>(entry) / 100.0f; }

// value = (shown - offset) / scale, clamped: the inverse of the linear displays.
float fromLinear(double shown, double scale, double offset)
{
    return clampUnit(static_cast<float>((shown - offset) / scale));
}

const char* const oscillatorWaveforms[] = {"Saw", "Pulse"};
const char* const lfoWaveforms[] = {"Sin", "Saw", "Tri", "Sqr", "Rnd"};
const char* const filterTypes[] = {"LP", "HP"};
const char* const offOn[] = {"Off", "On"};

bool wordValue(int index, const char* text, const char* const* words, int count, float& value,
               float (*valueOf)(int))
{
    const int entry = readWord(index, text, words, count);
    if (entry < 0)
        return false;
    value = valueOf(entry);
    return true;
}

float switchValue(int entry) { return static_cast<float>(entry); }

} // namespace

void displayOfValue(int index, float value, char* text)
{
    float shown = clampUnit(value);
    if (switchesAtHalf(index))
        shown = shown >= 0.5f ? 1.0f : 0.0f;
    else if (switchesAboveHalf(index))
        shown = shown > 0.5f ? 1.0f : 0.0f;
    formatDisplay(index, shown, text);
}

bool valueFromDisplay(int index, const char* text, float& value)
{
    if (text == nullptr)
        return false;
    double x = 0.0;
    switch (index) {
    case 0:
    case 6:
    case 12:
        return wordValue(index, text, oscillatorWaveforms, 2, value, entryValue);
    case 19:
    case 42:
        return wordValue(index, text, lfoWaveforms, 5, value, entryValue);
    case 29:
        return wordValue(index, text, filterTypes, 2, value, entryValue);
    case 5:
    case 11:
    case 17:
    case 28:
    case 46:
    case 18:
    case 41:
        return wordValue(index, text, offOn, 2, value, switchValue);
    default:
        break;
    }

    if (!readNumber(index, text, x))
        return false;
    switch (index) {
    case 1:
    case 7:
    case 13:
        value = fromLinear(x, 90.0, 5.0);
        return true;
    case 2:
    case 8:
    case 14: {
        const double n = std::round(x);
        value = curves::semitoneValue(static_cast<float>(n < -24.0 ? -24.0 : (n > 24.0 ? 24.0 : n)));
        return true;
    }
    case 3:
    case 9:
    case 15: {
        // The display floors, so aim at the middle of the cent.
        const double n = std::round(x);
        value = clampUnit(static_cast<float>(0.5 + (n + 0.5) / 100.0));
        return true;
    }
    case 4:
    case 10:
    case 16:
    case 27:
    case 45:
        value = fromLinear(x, 64.0, -58.0);
        return true;
    case 20:
    case 43:
        if (!(x > 0.0)) {
            value = 0.0f;
            return true;
        }
        value = clampUnit(static_cast<float>(std::log2(x / 0.01) / 10.965784));
        return true;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 30:
    case 31:
    case 32:
    case 44:
    case 47:
    case 61:
        value = clampUnit(static_cast<float>(x));
        return true;
    case 33:
    case 37:
        value = fromLinear(x / 1000.0, 4.999, 0.001);
        return true;
    case 34:
    case 38:
        value = fromLinear(x / 1000.0, 3.995, 0.005);
        return true;
    case 35:
    case 39:
        value = fromLinear(x, 0.898, 0.002);
        return true;
    case 36:
    case 40:
        value = fromLinear(x / 1000.0, 2.995, 0.005);
        return true;
    default:
        return false;
    }
}

} // namespace parameters
