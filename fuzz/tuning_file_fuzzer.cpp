// Scala scales and keyboard maps come from anywhere: the web, other tools,
// hand edits. Whatever text they hold, both readers stay inside it, refuse
// with a line and a fault, and what they take gives finite pitches for
// every key. The input is read as a scale and as a map; where a NUL divides
// it, the part before is the scale and the part after the map.

#include "tuning/KeyPitches.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = text.find('\0');
    const std::string_view scaleText = split == std::string_view::npos ? text : text.substr(0, split);
    const std::string_view mapText = split == std::string_view::npos ? text : text.substr(split + 1);

    ScalaScale scale = ScalaScale::equalTemperament();
    ReadError error;
    const bool scaleRead = readScalaScale(scaleText, scale, error);
    if (scaleRead) {
        check(scale.size() >= 1 && scale.size() <= ScalaScale::maximumDegrees);
        for (double cents : scale.degrees)
            check(std::isfinite(cents));
    } else {
        check(!error.fault.empty() && error.line >= 0);
        check(scale.size() == 12);
    }

    KeyboardMap map;
    error = {};
    const bool mapRead = readKeyboardMap(mapText, map, error);
    if (mapRead) {
        check(map.firstKey <= map.lastKey && std::isfinite(map.referenceCents));
        check(map.degrees.size() == static_cast<std::size_t>(map.size));
    } else {
        check(!error.fault.empty() && error.line >= 0);
    }

    KeyPitches pitches;
    error = {};
    if (tunedPitches(scale, map, pitches, error)) {
        for (int key = 0; key < KeyPitches::keyCount; ++key)
            check(std::isfinite(pitches.cents[key]) && pitches.plays[key] <= 1);
    } else {
        check(!error.fault.empty());
    }
    return 0;
}
