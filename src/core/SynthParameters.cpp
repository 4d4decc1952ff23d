// The parameters: storage into the current program, the hand-over to the
// engine, the values and texts faces read, and MIDI learn's commands.

#include "core/Synth.h"

#include "core/EngineMapping.h"
#include "core/ParameterValues.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterText.h"

namespace core {

using parameters::heldInRange;
using parameters::recordValue;
using parameters::storedValue;

// Runs on any thread, the audio thread included (MIDI learn, program changes):
// no allocation, no lock, no system call. The engine takes the value on at
// its next block, or at once on the thread that runs it.
void Synth::setParameter(parameters::Id id, float value)
{
    if (!parameters::isHostParameter(id))
        return;
    value = heldInRange(value);
    programs[currentProgram()].storeValue(id, storedValue(id, value));
    if (id != parameters::formatMarker) {
        inbox.post(id, value);
        applyPendingHere();
    }
    showParameter(id, value);
}

void Synth::showParameter(int index, float value)
{
    if (editorView != nullptr)
        editorView->parameterChanged(index, value);
}

void Synth::applyValue(int index, float v)
{
    const float record = recordValue(index, v);
    engineParams.set(index, record);
    EngineTargets engine{voice, controls, engineParams, sampleRate};
    engineMapping[static_cast<std::size_t>(index)](engine, v, record);
}

float Synth::parameter(parameters::Id id) const
{
    // Programs read back as current whatever their stored marker says.
    if (id == parameters::formatMarker)
        return 1.0f;
    if (parameters::isHostParameter(id))
        return recordValue(id, inbox.value(id));
    return 0.0f;
}

std::string Synth::parameterText(parameters::Id id) const
{
    char text[parameters::displaySize] = {};
    if (parameters::isHostParameter(id))
        parameters::formatDisplay(id, parameter(id), text);
    return text;
}

std::string Synth::parameterTextFor(parameters::Id id, float value) const
{
    char text[parameters::displaySize] = {};
    parameters::displayOfValue(id, value, text);
    return text;
}

bool Synth::parameterFromText(parameters::Id id, const char* text, float& value) const
{
    return text != nullptr && parameters::valueFromDisplay(id, text, value);
}

const char* Synth::parameterName(parameters::Id id)
{
    return parameters::nameOf(id);
}

const char* Synth::parameterLabel(parameters::Id id)
{
    return parameters::labelOf(id);
}

// The editor's values: the sound's parameters and the learn mode.
float Synth::parameterValue(int index)
{
    if (index == parameters::kMidiLearnMode)
        return learn.modeValue();
    return parameters::isHostParameter(index) ? parameter(static_cast<parameters::Id>(index)) : 0.0f;
}

void Synth::beginParameterEdit(int index)
{
    if (parameters::isHostParameter(index))
        host->gestureBegan(static_cast<parameters::Id>(index));
}

// A user's edit (the editor, MIDI learn): taken like a host's value, then
// told to the host so it records it.
void Synth::editParameter(int index, float value)
{
    if (!parameters::isHostParameter(index))
        return;
    const auto id = static_cast<parameters::Id>(index);
    setParameter(id, value);
    host->parameterEdited(id, value, callingThread());
}

void Synth::endParameterEdit(int index)
{
    if (parameters::isHostParameter(index))
        host->gestureEnded(static_cast<parameters::Id>(index));
}

bool Synth::isLearning()
{
    return learn.learningOn();
}

float Synth::learnModeValue() const
{
    return learn.modeValue();
}

// The editor's learn menu and clicks take the same path as a host's commands.
void Synth::setLearnMode(int mode)
{
    learnCommand(LearnCommand::mode, static_cast<float>(mode) * 0.25f);
}

void Synth::learnParameter(int index)
{
    learnCommand(LearnCommand::select, static_cast<float>(index));
}

void Synth::forgetParameter(int index)
{
    learnCommand(LearnCommand::forget, static_cast<float>(index));
}

void Synth::learnCommand(LearnCommand command, float value)
{
    // The editor hears of each command under its parameter number.
    switch (command) {
    case LearnCommand::mode:
        learn.carryOut(LearnCommands::Command::mode, value);
        showParameter(parameters::kMidiLearnMode, value);
        break;
    case LearnCommand::select:
        learn.carryOut(LearnCommands::Command::select, value);
        showParameter(parameters::kMidiLearnSelect, value);
        break;
    case LearnCommand::forget:
        learn.carryOut(LearnCommands::Command::forget, value);
        showParameter(parameters::kMidiLearnForget, value);
        break;
    }
}

void Synth::exportMidiLearn(const std::string& path)
{
    settings.midiLearnPath = path;
    learn.exportMap(path);
}

void Synth::importMidiLearn(const std::string& path)
{
    settings.midiLearnPath = path;
    learn.importMap(path);
}

} // namespace core
