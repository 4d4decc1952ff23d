#pragma once

#include <string>

class ProgramDisplay;
class SettingsStore;

// The plug-in as its editor sees it: what the editor may read and ask for,
// and nothing of the engine behind it. Parameters are their indices.
class EditablePlugin {
public:
    virtual ~EditablePlugin() = default;

    // The value as the plug-in holds it, and one user's edit of it as a
    // gesture: begin, one or more values, end.
    virtual float parameterValue(int index) = 0;
    virtual void beginParameterEdit(int index) = 0;
    virtual void editParameter(int index, float value) = 0;
    virtual void endParameterEdit(int index) = 0;

    // Programs; the selections answer the program selected.
    virtual int currentProgramNumber() const = 0;
    virtual std::string programNameAt(int program) = 0;
    virtual void renameCurrentProgram(const std::string& name) = 0;
    virtual int selectProgramNumber(int program) = 0;
    virtual int selectPreviousProgram() = 0;
    virtual int selectNextProgram() = 0;
    virtual void copyCurrentProgram() = 0;
    virtual void pasteProgram() = 0;

    // Program (isProgram) or bank files; an empty path touches nothing.
    virtual bool loadProgram(const std::string& path, bool isProgram) = 0;
    virtual bool saveProgram(const std::string& path, bool isProgram) = 0;

    // MIDI learn: the menu's mode (0 off, 1 learning, 4 forget everything),
    // a click that names a parameter to learn or forgets its controllers,
    // and the map's files.
    virtual bool isLearning() = 0;
    virtual void setLearnMode(int mode) = 0;
    virtual void learnParameter(int index) = 0;
    virtual void forgetParameter(int index) = 0;
    virtual void exportMidiLearn(const std::string& path) = 0;
    virtual void importMidiLearn(const std::string& path) = 0;

    // Tunings: the name shown ("12-TET", a scale's description, "MTS-ESP:"
    // and the master's scale), what is chosen, a Scala scale (.scl) or
    // keyboard map (.kbm) file, equal temperament, following an MTS-ESP
    // master (whileHeld: sounding notes follow its changes too). A file is
    // taken whole or not at all: the answer is empty when it was taken, else
    // why not (the line and the fault); an empty path (a cancelled dialog)
    // touches nothing.
    enum class TuningChoice { kEqual, kScala, kMtsEsp, kMtsEspWhileHeld };
    virtual std::string tuningName() = 0;
    virtual TuningChoice tuningChoice() = 0;
    virtual std::string loadTuningFile(const std::string& path) = 0;
    virtual void resetTuning() = 0;
    virtual void followMtsEsp(bool whileHeld) = 0;

    // The remembered folders and the key of the per-user settings.
    virtual const SettingsStore& settingsStore() const = 0;

    // The editor's program section, told of renames and selections from here
    // on; replaced by the next editor.
    virtual void setProgramDisplay(ProgramDisplay* display) = 0;

    // The host's window, for a change of the editor's size.
    virtual bool hostCanResize() = 0;
    virtual bool resizeWindow(int width, int height) = 0;
};

// What the plug-in tells its editor besides parameter values; called from
// whichever thread changed the programs.
class ProgramDisplay {
public:
    virtual ~ProgramDisplay() = default;
    // The current program is another one, or was renamed.
    virtual void programNameChanged(int currentProgram) = 0;
    // The list shows the current program; namesChanged when any name may
    // have changed (a rename, a load).
    virtual void programListChanged(int currentProgram, bool namesChanged) = 0;
};
