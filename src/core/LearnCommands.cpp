#include "core/LearnCommands.h"

#include "core/LearnMap.h"
#include "midilearn/MidiLearnMap.h"
#include "programs/ParameterCurves.h"

void LearnCommands::carryOut(Command command, float value)
{
    const auto parameterOf = [](float v) { return v > -1.0f && v < 1.0e6f ? static_cast<int>(v) : -1; };
    switch (command) {
    case Command::mode: {
        const float k = curves::roundHalfUp(4.0f * value);
        learnMode = k == 0.0f || k == 1.0f ? k : 0.0f;
        if (k == 0.0f) {
            midiLearnMap.stopLearning();
        } else if (k == 1.0f) {
            midiLearnMap.startLearning();
        } else if (k == 4.0f) {
            midiLearnMap.stopLearning();
            midiLearnMap.clearAll();
        }
        break;
    }
    case Command::select:
        midiLearnMap.selectParameter(parameterOf(value));
        break;
    case Command::forget:
        midiLearnMap.forgetParameter(parameterOf(value));
        break;
    }
}

void LearnCommands::exportMap(const std::string& path)
{
    learnMode = 0.0f;
    midiLearnMap.stopLearning();
    midiLearnMap.exportFile(path);
}

void LearnCommands::importMap(const std::string& path)
{
    learnMode = 0.0f;
    midiLearnMap.stopLearning();
    midiLearnMap.importFile(path);
}
