#include "tuning/KeyboardMap.h"

#include "tuning/TextLines.h"

#include <cmath>
#include <string>

namespace {

constexpr double kTableBase = 8.175;

struct Field {
    const char* name;
    int lowest;
    int highest;
};

} // namespace

bool readKeyboardMap(std::string_view text, KeyboardMap& map, ReadError& error)
{
    TextLines lines(text);
    std::string_view line;
    int number = 0;
    KeyboardMap read;

    const Field fields[] = {
        {"the map size", 0, KeyboardMap::maximumSize},
        {"the first key", 0, 127},
        {"the last key", 0, 127},
        {"the middle key", 0, 127},
        {"the reference key", 0, 127},
    };
    int* targets[] = {&read.size, &read.firstKey, &read.lastKey, &read.middleKey, &read.referenceKey};
    for (std::size_t f = 0; f < std::size(fields); ++f) {
        if (!lines.next(line, number)) {
            error = {number + 1, std::string(fields[f].name) + " is missing"};
            return false;
        }
        int value = 0;
        if (!parseInteger(firstWord(line), value)) {
            error = {number, "\"" + std::string(trimmed(line)) + "\" is not " + fields[f].name};
            return false;
        }
        if (value < fields[f].lowest || value > fields[f].highest) {
            error = {number, std::string(fields[f].name) + " " + std::to_string(value) + " is outside " +
                                 std::to_string(fields[f].lowest) + " to " + std::to_string(fields[f].highest)};
            return false;
        }
        *targets[f] = value;
        if (f == 4)
            read.referenceKeyLine = number;
    }
    if (read.lastKey < read.firstKey) {
        error = {number, "the last key lies below the first"};
        return false;
    }

    if (!lines.next(line, number)) {
        error = {number + 1, "the reference frequency is missing"};
        return false;
    }
    double hz = 0.0;
    if (!parseDecimal(firstWord(line), hz) || !(hz > 0.0)) {
        error = {number, "\"" + std::string(trimmed(line)) + "\" is not a frequency in Hz"};
        return false;
    }
    if (hz < 0.01 || hz > 100000.0) {
        error = {number, "a reference of " + std::string(firstWord(line)) + " Hz is outside 0.01 to 100000 Hz"};
        return false;
    }
    read.referenceCents = 1200.0 * std::log2(hz / kTableBase);

    if (!lines.next(line, number)) {
        error = {number + 1, "the octave degree is missing"};
        return false;
    }
    if (!parseInteger(firstWord(line), read.octaveDegree) || read.octaveDegree < 0 ||
        read.octaveDegree > 4096) {
        error = {number, "\"" + std::string(trimmed(line)) + "\" is not a scale degree for the octave"};
        return false;
    }
    read.octaveDegreeLine = number;

    for (int i = 0; i < read.size; ++i) {
        // A map may end early: the steps it leaves out play nothing.
        if (!lines.next(line, number)) {
            read.degrees.push_back(KeyboardMap::unmapped);
            continue;
        }
        const std::string_view word = firstWord(line);
        int degree = 0;
        if (word == "x" || word == "X") {
            read.degrees.push_back(KeyboardMap::unmapped);
        } else if (parseInteger(word, degree) && degree >= 0 && degree <= 100000) {
            read.degrees.push_back(degree);
        } else {
            error = {number, "\"" + std::string(trimmed(line)) + "\" is neither a scale degree nor x"};
            return false;
        }
    }
    map = std::move(read);
    return true;
}
