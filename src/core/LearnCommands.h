#pragma once

#include <string>

// MIDI learn as the editor (and a VST 2.x host) drives it: the learn mode,
// the parameter a click names, forgetting, and the map's files. The map
// itself is the process's one (LearnMap.h); this is one instance's side.
class LearnCommands {
public:
    enum class Command { mode, select, forget };

    // mode: 0 off, 0.25 learning, 1 forget everything (the value times 4,
    // rounded half up); select and forget: a parameter's number. Values the
    // editor never sends (NaN, huge) select no mode and no parameter.
    void carryOut(Command command, float value);
    bool learningOn() const { return learnMode > 0.5f; }
    // The last mode command: 1.0 while learning, else 0.
    float modeValue() const { return learnMode; }

    // Both end learning first.
    void exportMap(const std::string& path);
    void importMap(const std::string& path);

private:
    float learnMode = 0.0f;
};
