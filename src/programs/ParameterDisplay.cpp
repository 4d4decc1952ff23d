#include "programs/ParameterDisplay.h"

#include "programs/BoundedText.h"
#include "programs/DisplayForm.h"
#include "programs/ParameterCurves.h"
#include "programs/ParameterTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace parameters {

namespace {

constexpr std::size_t maxLength = displaySize - 1;

// At most the 7 characters the host's buffer holds, and the terminator.
void copyFitting(char* text, const char* source) { copyBoundedText(text, source, displaySize); }

void copyWord(char* text, const char* word) { copyFitting(text, word); }

// A number just below zero rounds to "-0.0", which reads back as the "0.0"
// above it: a zero is shown without a sign.
void dropSignOfZero(char* number)
{
    if (number[0] == '-' && number[1] != '\0' && std::strspn(number + 1, "0.") == std::strlen(number + 1))
        std::memmove(number, number + 1, std::strlen(number));
}

// Out-of-range values can make a number longer than the host's buffer; cutting
// its digits would show a wrong magnitude, so fewer significant digits are
// used instead until it fits.
void writeNumber(char* text, const char* format, double number)
{
    char wide[64];
    std::snprintf(wide, sizeof wide, format, number);
    for (int precision = 7; std::strlen(wide) > maxLength && precision >= 1; --precision)
        std::snprintf(wide, sizeof wide, "%.*g", precision, number);
    dropSignOfZero(wide);
    copyFitting(text, wide);
}

} // namespace

void formatDisplay(int index, float v, char* text)
{
    text[0] = '\0';
    if (!isHostParameter(index))
        return;
    const DisplayForm& form = formOf(table[static_cast<std::size_t>(index)].display);
    switch (form.shape) {
    case DisplayShape::none:
        break;
    case DisplayShape::words:
        copyWord(text, form.words.words[wordShown(form.words, v)]);
        break;
    case DisplayShape::linear: {
        const LinearDisplay& linear = form.linear;
        const float shown = (v * static_cast<float>(linear.scale) + static_cast<float>(linear.offset)) *
                            static_cast<float>(linear.unitFactor);
        writeNumber(text, linear.format, shown);
        break;
    }
    case DisplayShape::semitones:
        writeNumber(text, "%.0f", curves::semitones(v));
        break;
    case DisplayShape::cents:
        writeNumber(text, "%.0f", curves::cents(v));
        break;
    case DisplayShape::lfoSpeed:
        writeNumber(text, "%.4f", curves::speed(v));
        break;
    case DisplayShape::shortest: {
        std::ostringstream stream;
        stream.precision(2);
        stream << v;
        const std::string shown = stream.str();
        if (shown.size() <= maxLength)
            copyFitting(text, shown.c_str());
        else
            writeNumber(text, "%.1g", v);
        break;
    }
    }
}

} // namespace parameters
