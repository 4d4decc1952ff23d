/*
 * Picks a text for a parameter by its index and recorded value, with words for switches and menus
 * and formatted numbers for the rest. formatDisplay starts from an empty text, and what it shows
 * passes through copyFitting, which keeps it within the host's 8 bytes. The case numbers are
 * positions in the parameter table, so the two must change together.
 */
#include "programs/ParameterDisplay.h"

#include "programs/BoundedText.h"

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

// Out-of-range values can make a number longer than the host's buffer; cutting
// its digits would show a wrong magnitude, so fewer significant digits are
// used instead until it fits.
void writeNumber(char* text, const char* format, double number)
{
    char wide[64];
    std::snprintf(wide, sizeof wide, format, number);
    // For 12345678.0 in "%.1f" the precision falls from 7 to 2, where "1.2e+07" has 7 characters
    // and fits.
    for (int precision = 7; std::strlen(wide) > maxLength && precision >= 1; --precision)
        std::snprintf(wide, sizeof wide, "%.*g", precision, number);
    copyFitting(text, wide);
}

const char* const lfoWaveforms[] = {"Sin", "Saw", "Tri", "Sqr", "Rnd"};

} // namespace

void formatDisplay(int index, float v, char* text)
{
    text[0] = '\0';
    switch (index) {
    case 0:
    case 6:
    case 12:
        copyWord(text, v == 0.0f ? "Saw" : "Pulse");
        break;
    case 1:
    case 7:
    case 13:
        writeNumber(text, "%0.1f", v * 90.0f + 5.0f);
        break;
    case 2:
    case 8:
    case 14:
        writeNumber(text, "%.0f", curves::semitones(v));
        break;
    case 3:
    case 9:
    case 15:
        writeNumber(text, "%.0f", curves::cents(v));
        break;
    case 4:
    case 10:
    case 16:
    case 27:
    case 45:
        writeNumber(text, "%.1f", v * 64.0f - 58.0f);
        break;
    case 5:
    case 11:
    case 17:
    case 28:
    case 46:
        // A non-zero value counts as on here, while the next group switches at 0.5: 0.3 reads "On"
        // here and "off" there.
        copyWord(text, v != 0.0f ? "On" : "Off");
        break;
    case 18:
    case 41:
        copyWord(text, v >= 0.5f ? "on" : "off");
        break;
    case 19:
    case 42:
        // menu5 returns 0 to 4 whatever value it gets, so the lookup stays within the five names.
        copyWord(text, lfoWaveforms[curves::menu5(v)]);
        break;
    case 20:
    case 43:
        writeNumber(text, "%.4f", curves::speed(v));
        break;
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
        writeNumber(text, "%.2f", v);
        break;
    case 29:
        copyWord(text, v == 0.0f ? "LP" : "HP");
        break;
    case 33:
    case 37:
        // Seconds times 1000: 0.5 gives 2500.50, and 1 gives 5000.00, exactly the 7 characters
        // that fit.
        writeNumber(text, "%.2f", (v * 4.999f + 0.001f) * 1000.0f);
        break;
    case 34:
    case 38:
        writeNumber(text, "%.2f", (v * 3.995f + 0.005f) * 1000.0f);
        break;
    case 35:
    case 39:
        writeNumber(text, "%.2f", v * 0.898f + 0.002f);
        break;
    case 36:
    case 40:
        writeNumber(text, "%.2f", (v * 2.995f + 0.005f) * 1000.0f);
        break;
    case 61: {
        std::ostringstream stream;
        // Precision here counts significant digits, so 0.333 shows as 0.33; -0.000012 would be
        // "-1.2e-05", 8 characters, and is redone as "-1e-05".
        stream.precision(2);
        stream << v;
        const std::string shown = stream.str();
        if (shown.size() <= maxLength)
            copyFitting(text, shown.c_str());
        else
            writeNumber(text, "%.1g", v);
        break;
    }
    default:
        break;
    }
}

} // namespace parameters
