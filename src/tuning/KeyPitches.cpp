#include "tuning/KeyPitches.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

KeyPitches KeyPitches::equalTemperament()
{
    KeyPitches pitches;
    for (int key = 0; key < keyCount; ++key) {
        pitches.cents[key] = static_cast<float>(key * 100);
        pitches.plays[key] = 1;
    }
    return pitches;
}

namespace {

// Far outside what the oscillator plays (it holds its table's ends), yet
// small enough that a pitch keeps its fraction of a cent as a float.
constexpr double kLowestCents = -40000.0;
constexpr double kHighestCents = 40000.0;

long long floorDivide(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The key's cents above the map's middle key, or none for a key the map
// leaves out.
std::optional<double> keyCents(const ScalaScale& scale, const KeyboardMap& map, double octave, int key)
{
    const long long steps = key - map.middleKey;
    if (map.size == 0)
        return scale.centsOf(steps);
    const long long octaves = floorDivide(steps, map.size);
    const long long index = steps - octaves * map.size;
    const int degree = map.degrees[static_cast<std::size_t>(index)];
    if (degree == KeyboardMap::unmapped)
        return std::nullopt;
    return scale.centsOf(degree) + static_cast<double>(octaves) * octave;
}

} // namespace

bool tunedPitches(const ScalaScale& scale, const KeyboardMap& map, KeyPitches& pitches, ReadError& error)
{
    if (map.octaveDegree > scale.size()) {
        error = {map.octaveDegreeLine, "the octave degree " + std::to_string(map.octaveDegree) +
                                           " is beyond the scale's " + std::to_string(scale.size()) + " notes"};
        return false;
    }
    // The octave of a map is the cents of its octave degree; 0 asks for the
    // scale's own period.
    const double octave = map.octaveDegree == 0 ? scale.period() : scale.centsOf(map.octaveDegree);
    const std::optional<double> reference = keyCents(scale, map, octave, map.referenceKey);
    if (!reference) {
        error = {map.referenceKeyLine, "the reference key " + std::to_string(map.referenceKey) + " plays nothing"};
        return false;
    }
    KeyPitches read;
    for (int key = 0; key < KeyPitches::keyCount; ++key) {
        const std::optional<double> cents = keyCents(scale, map, octave, key);
        if (!cents || key < map.firstKey || key > map.lastKey)
            continue;
        // The reference first, so the standard map's reference (6900) and an
        // equal scale's whole hundreds sum exactly.
        const double pitch = map.referenceCents + (*cents - *reference);
        read.cents[key] = static_cast<float>(std::clamp(pitch, kLowestCents, kHighestCents));
        read.plays[key] = 1;
    }
    pitches = read;
    return true;
}
