// The host parameters: storage into the current program, the hand-over to
// the engine, the values and texts hosts read.

#include "plugin/kestu.h"

#include "plugin/EngineMapping.h"
#include "plugin/ParameterValues.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterTable.h"

#include <cstring>

using namespace vst;
using parameters::heldInRange;
using parameters::recordValue;
using parameters::storedValue;

// Runs on any thread, the audio thread included (MIDI learn, program changes):
// no allocation, no lock, no system call. The engine takes the value on at
// its next block, or at once on the thread that runs it.
void kestu::setParameter(VstInt32 index, float value)
{
    if (parameters::isHostParameter(index)) {
        value = heldInRange(value);
        programs[currentProgram()].storeValue(index, storedValue(index, value));
        if (index != parameters::formatMarker) {
            inbox.post(index, value);
            applyPendingHere();
        }
    }
    else if (index >= parameters::kMidiLearnMode && index <= parameters::kMidiLearnForget)
        applyMidiLearnCommand(index, value);

    if (editor != nullptr)
        editor->setParameter(index, value);
}

void kestu::hostSetsParameter(VstInt32 index, float value)
{
    if (chunkEcho.isEcho(index, getParameter(index), value))
        return;
    setParameter(index, value);
}

void kestu::applyValue(int index, float v)
{
    const float record = recordValue(index, v);
    engineParams.set(index, record);
    EngineTargets engine{voice, controls, engineParams, engineSampleRate};
    engineMapping[static_cast<std::size_t>(index)](engine, v, record);
}

float kestu::getParameter(VstInt32 index)
{
    // Programs read back as current whatever their stored marker says.
    if (index == parameters::formatMarker)
        return 1.0f;
    if (parameters::isHostParameter(index))
        return recordValue(index, inbox.value(index));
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
        parameters::formatDisplay(index, recordValue(index, inbox.value(index)), text);
    else
        text[0] = '\0';
}
