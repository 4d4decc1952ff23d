// The host parameters: storage into the current program, the record the
// displays and the block driver read, the engine mapping and the texts.

#include "plugin/kestu.h"

#include "programs/ParameterCurves.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterTable.h"

#include <cstdint>
#include <cstring>

using namespace vst;

namespace {

float switchAtHalf(float v) { return v >= 0.5f ? 1.0f : 0.0f; }
float switchAboveHalf(float v) { return v > 0.5f ? 1.0f : 0.0f; }

// Out-of-range values must not turn into undefined integer conversions.
std::int32_t saturatingInt(float x)
{
    if (!(x < 2147483520.0f)) // also catches NaN
        return INT32_MAX;
    if (x < -2147483520.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

} // namespace

// Runs on any thread, the audio thread included (MIDI learn, program changes):
// no allocation, no lock, no system call.
void kestu::setParameter(VstInt32 index, float value)
{
    if (parameters::isHostParameter(index))
        applyParameter(index, value);
    else if (index == parameters::kMidiLearnMode)
        learnMode = curves::roundHalfUp(value * 4.0f) == 1.0f ? 1.0f : 0.0f;

    if (editor != nullptr)
        editor->setParameter(index, value);
}

void kestu::applyParameter(int index, float v)
{
    // What the program keeps: semitone and two switch parameters are snapped,
    // so sending a stored value back changes nothing.
    float stored = v;
    switch (index) {
    case 2:
    case 8:
    case 14:
    case 50:
    case 51:
    case 52:
        stored = curves::snapToSemitone(v);
        break;
    case 48:
        stored = switchAtHalf(v);
        break;
    case 49:
        stored = switchAboveHalf(v);
        break;
    default:
        break;
    }
    programs[curProgram].values[index] = stored;
    if (index == parameters::formatMarker)
        return;

    // What the engine record holds: the on/off switches as exactly 0 or 1,
    // the block driver compares them with 1.0.
    float record = stored;
    switch (index) {
    case 5:
    case 11:
    case 17:
    case 28:
    case 46:
        record = switchAtHalf(v);
        break;
    case 18:
    case 41:
        record = switchAboveHalf(v);
        break;
    default:
        break;
    }
    engineParams.set(index, record);

    switch (index) {
    case 40:
        // The release falls by 96 dB in 4.8 release times; after that the voice is idle.
        controls.idleThreshold = saturatingInt(curves::releaseTime(v) * engineSampleRate * 4.8f);
        break;
    case 58:
        engineParams.velocityCurveMode = saturatingInt(curves::roundHalfUp(v * 100.0f));
        break;
    default:
        break;
    }
}

float kestu::getParameter(VstInt32 index)
{
    // Programs read back as current whatever their stored marker says.
    if (index == parameters::formatMarker)
        return 1.0f;
    if (parameters::isHostParameter(index))
        return engineParams.get(index);
    if (index == parameters::kMidiLearnMode)
        return learnMode;
    return 0.0f;
}

void kestu::getParameterName(VstInt32 index, char* text)
{
    std::strcpy(text, parameters::nameOf(index));
}

void kestu::getParameterLabel(VstInt32 index, char* label)
{
    std::strcpy(label, parameters::labelOf(index));
}

void kestu::getParameterDisplay(VstInt32 index, char* text)
{
    if (parameters::isHostParameter(index))
        parameters::formatDisplay(index, engineParams.get(index), text);
    else
        text[0] = '\0';
}
