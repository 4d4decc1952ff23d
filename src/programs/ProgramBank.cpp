#include "programs/ProgramBank.h"

#include "programs/BoundedText.h"

#include <cstring>

ProgramRecord* programClipboard = nullptr;

ProgramRecord::ProgramRecord()
{
    for (int i = 0; i < parameters::count; ++i)
        values[i] = parameters::table[static_cast<std::size_t>(i)].defaultValue;
    setName("Default");
}

void ProgramRecord::setName(const char* text)
{
    // Zero-padded, as the name field of a written file is.
    std::memset(name, 0, sizeof name);
    copyBoundedText(name, text, nameSize);
}

void ProgramRecord::assign(const ProgramRecord& other)
{
    if (&other == this)
        return;
    for (int i = 0; i < parameters::count; ++i)
        storeValue(i, other.valueAt(i));
    std::memcpy(name, other.name, sizeof name);
}

namespace {

float twoWay(float v) { return v < 0.5f ? 0.0f : 0.01f; }

float fiveWay(float v)
{
    // The limits lie midway between quarters: 0.3 falls between 0.125 and 0.375 and becomes 0.01,
    // a value that menu5 compares for exactly.
    if (v < 0.125f)
        return 0.0f;
    if (v < 0.375f)
        return 0.01f;
    if (v < 0.625f)
        return 0.02f;
    if (v < 0.875f)
        return 0.03f;
    return 0.04f;
}

float threeWay(float v)
{
    if (v < 0.33f)
        return 0.0f;
    if (v < 0.67f)
        return 0.01f;
    return 0.02f;
}

} // namespace

void ProgramRecord::convertFromOldFormat()
{
    using namespace parameters;
    for (Id menu : {kOsc1Waveform, kOsc2Waveform, kOsc3Waveform, kDcfType})
        storeValue(menu, twoWay(valueAt(menu)));
    for (Id menu : {kOscLfoWaveform, kDcfLfoWaveform})
        storeValue(menu, fiveWay(valueAt(menu)));
    storeValue(kVelocityCurve, threeWay(valueAt(kVelocityCurve)));
    // Old programs had no velocity depth; the middle is neutral.
    storeValue(kVelocityDepth, 0.5f);
}
