#include "programs/ParameterText.h"

#include "programs/DisplayForm.h"
#include "programs/ParameterCurves.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterTable.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace parameters {

namespace {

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

} // namespace

void displayOfValue(int index, float value, char* text)
{
    float shown = clampUnit(value);
    // The engine reads a switch as exactly 0 or 1, and its display shows that
    // reading, by the switch's own rule.
    if (isHostParameter(index) && table[static_cast<std::size_t>(index)].kind == ParameterKind::toggle) {
        const bool aboveHalf = table[static_cast<std::size_t>(index)].switchRule == SwitchRule::aboveHalf;
        shown = (aboveHalf ? shown > 0.5f : shown >= 0.5f) ? 1.0f : 0.0f;
    }
    formatDisplay(index, shown, text);
}

bool valueFromDisplay(int index, const char* text, float& value)
{
    if (text == nullptr || !isHostParameter(index))
        return false;
    const ParameterInfo& info = table[static_cast<std::size_t>(index)];
    const DisplayForm& form = formOf(info.display);
    if (form.shape == DisplayShape::none)
        return false;
    if (form.shape == DisplayShape::words) {
        const int entry = readWord(index, text, form.words.words, form.words.count);
        if (entry < 0)
            return false;
        // A switch holds the word's position itself, a menu its entry.
        value = info.kind == ParameterKind::toggle ? static_cast<float>(entry) : entryValue(entry);
        return true;
    }

    double x = 0.0;
    if (!readNumber(index, text, x))
        return false;
    switch (form.shape) {
    case DisplayShape::linear: {
        const LinearDisplay& linear = form.linear;
        value = fromLinear(x / linear.unitFactor, linear.scale, linear.offset);
        return true;
    }
    case DisplayShape::semitones: {
        const double n = std::round(x);
        value = curves::semitoneValue(static_cast<float>(n < -24.0 ? -24.0 : (n > 24.0 ? 24.0 : n)));
        return true;
    }
    case DisplayShape::cents: {
        // The display floors, so aim at the middle of the cent.
        const double n = std::round(x);
        value = clampUnit(static_cast<float>(0.5 + (n + 0.5) / 100.0));
        return true;
    }
    case DisplayShape::lfoSpeed:
        if (!(x > 0.0)) {
            value = 0.0f;
            return true;
        }
        value = clampUnit(static_cast<float>(std::log2(x / 0.01) / 10.965784));
        return true;
    case DisplayShape::shortest:
        value = clampUnit(static_cast<float>(x));
        return true;
    case DisplayShape::none:
    case DisplayShape::words:
        break;
    }
    return false;
}

} // namespace parameters
