#include "editor/ValueTransforms.h"

#include "programs/ParameterCurves.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace transforms {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipSpaces(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

} // namespace

// Parsed by hand rather than with strtod: the host's locale may use a comma
// for the decimal point, and words like "inf" or "nan" are not numbers here.
double leadingNumber(std::string_view text)
{
    std::size_t i = skipSpaces(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }

    double magnitude = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + i, magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        // A huge exponent is a huge number, a tiny one is nothing.
        const std::string_view exponent = text.substr(start, i - start);
        magnitude = exponent.find("e-") != std::string_view::npos || exponent.find("E-") != std::string_view::npos
                        ? 0.0
                        : std::numeric_limits<double>::infinity();
    }
    return negative ? -magnitude : magnitude;
}

float semitoneValueFromText(std::string_view text)
{
    const double value = leadingNumber(text) / 48.0 + 0.5;
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

int semitonesOf(float value)
{
    const float n = curves::semitones(value);
    if (!(n > -1.0e6f && n < 1.0e6f)) // NaN or absurd values show as nothing
        return 0;
    return static_cast<int>(n);
}

std::string semitoneText(std::string_view storedText)
{
    std::size_t i = skipSpaces(storedText);
    bool negative = false;
    if (i < storedText.size() && (storedText[i] == '+' || storedText[i] == '-'))
        negative = storedText[i++] == '-';
    int n = 0;
    while (i < storedText.size() && isDigit(storedText[i])) {
        n = std::min(n * 10 + (storedText[i] - '0'), 1000); // far past the clamp, never overflowing
        ++i;
    }
    return std::to_string(std::clamp(negative ? -n : n, -24, 24));
}

int menuEntryOf(float value, float scale, int entryCount)
{
    const float a = value * scale;
    if (!(a >= 0.0f)) // negative or NaN
        return 0;
    const float entry = curves::roundHalfUp(a);
    return entry >= static_cast<float>(entryCount - 1) ? std::max(entryCount - 1, 0) : static_cast<int>(entry);
}

} // namespace transforms
