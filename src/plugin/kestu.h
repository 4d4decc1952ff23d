#pragma once

#include "plugin/ChunkEcho.h"
#include "plugin/ControlEvent.h"
#include "plugin/ControlRenderer.h"
#include "plugin/EditablePlugin.h"
#include "plugin/EngineBuffers.h"
#include "plugin/EngineInbox.h"
#include "plugin/EngineParams.h"
#include "plugin/NoteStack.h"
#include "plugin/StateOwnership.h"
#include "plugin/Voice.h"
#include "programs/ProgramBank.h"
#include "settings/SettingsStore.h"
#include "tuning/Tuning.h"
#include "vst/AudioEffectX.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class BankFile;
class MidiLearnMap;

// The one MIDI-learn map of the process, shared by every instance. It lives
// while the library's static objects or any instance do: hosts may destroy
// an instance while the process exits, after those objects are gone, and
// the instance saves the map as it goes.
extern MidiLearnMap& midiLearnMap;
std::shared_ptr<MidiLearnMap> holdMidiLearnMap();

// The plug-in object a host creates through the library's entry point: a
// monophonic three-oscillator synthesizer with two outputs carrying the
// same voice.
class kestu : public vst::AudioEffectX, public EditablePlugin {
public:
    static constexpr vst::VstInt32 programCount = ProgramBank::size;
    static constexpr vst::VstInt32 parameterCount = parameters::count;
    static constexpr vst::VstInt32 uniqueId = vst::fourCharCode('V', 'o', 'k', '1');
    static constexpr int initialBlockSize = 256;
    // Hosts may announce any block size; longer blocks are rendered in chunks
    // of this many samples so buffer memory stays bounded.
    static constexpr int maximumEngineBlockSize = 16384;

    explicit kestu(vst::HostCallback audioMaster);
    ~kestu() override;

    // Audio.
    void process(float** inputs, float** outputs, vst::VstInt32 sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, vst::VstInt32 sampleFrames) override;
    vst::VstInt32 processEvents(vst::VstEvents* events) override;

    // Host-driven state.
    void setSampleRate(float rate) override;
    void setBlockSize(vst::VstInt32 size) override;
    void setBlockSizeAndSampleRate(vst::VstInt32 size, float rate) override;
    void resume() override;
    void suspend() override;
    vst::VstInt32 startProcess() override;
    vst::VstInt32 stopProcess() override;
    vst::VstInt32 fxIdle() override;

    // Parameters.
    void setParameter(vst::VstInt32 index, float value) override;
    float getParameter(vst::VstInt32 index) override;
    void getParameterLabel(vst::VstInt32 index, char* label) override;
    void getParameterDisplay(vst::VstInt32 index, char* text) override;
    void getParameterName(vst::VstInt32 index, char* text) override;

    // Programs.
    void setProgram(vst::VstInt32 program) override;
    vst::VstInt32 getProgram() override { return currentProgram(); }
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(vst::VstInt32 category, vst::VstInt32 index, char* text) override;
    bool copyProgram(vst::VstInt32 destination) override;
    vst::VstInt32 getChunk(void** data, bool isPreset) override;
    vst::VstInt32 setChunk(void* data, vst::VstInt32 byteSize, bool isPreset) override;
    // A host's set right after its chunk that only echoes a value of the
    // chunk keeps the chunk's exact value (ChunkEcho).
    void hostSetsParameter(vst::VstInt32 index, float value) override;
    vst::VstInt32 hostSetsChunk(void* data, vst::VstInt32 byteSize, bool isPreset) override;

    // Identity and capabilities.
    bool getOutputProperties(vst::VstInt32 index, vst::VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    vst::VstInt32 getVendorVersion() override;
    vst::VstIntPtr vendorSpecific(vst::VstInt32 index, vst::VstIntPtr value, void* ptr, float opt) override;
    vst::VstInt32 canDo(char* text) override;

    // Program selections that also ask the host to refresh its display.
    vst::VstInt32 selectProgram(vst::VstInt32 program);
    vst::VstInt32 previousProgram();
    vst::VstInt32 nextProgram();
    void resetVoice();
    void initprocess();

    // What the editor asks for (the editor knows the plug-in by this alone).
    float parameterValue(int index) override { return getParameter(index); }
    void beginParameterEdit(int index) override { beginEdit(index); }
    void editParameter(int index, float value) override { setParameterAutomated(index, value); }
    void endParameterEdit(int index) override { endEdit(index); }
    int currentProgramNumber() const override { return currentProgram(); }
    std::string programNameAt(int program) override;
    void renameCurrentProgram(const std::string& name) override;
    int selectProgramNumber(int program) override { return selectProgram(program); }
    int selectPreviousProgram() override { return previousProgram(); }
    int selectNextProgram() override { return nextProgram(); }
    void copyCurrentProgram() override;
    void pasteProgram() override;
    // Program (isProgram) or bank files: a load returns false with nothing
    // changed when the file is not one of ours, and false after a fault it
    // caught; a save returns true whether or not the file could be written.
    bool loadProgram(const std::string& path, bool isProgram) override;
    bool saveProgram(const std::string& path, bool isProgram) override;
    bool isLearning() override { return getParameter(parameters::kMidiLearnMode) > 0.5f; }
    void setLearnMode(int mode) override;
    void learnParameter(int index) override;
    void forgetParameter(int index) override;
    // Both remember the path and end learning first; an empty path (a
    // cancelled dialog) touches no file.
    void exportMidiLearn(const std::string& path) override;
    void importMidiLearn(const std::string& path) override;
    std::string tuningName() override { return tuning.name(); }
    TuningChoice tuningChoice() override;
    std::string loadTuningFile(const std::string& path) override;
    void resetTuning() override { tuning.reset(); }
    void followMtsEsp(bool whileHeld) override { tuning.followMts(whileHeld); }
    bool hostCanResize() override { return canHostDo("sizeWindow"); }
    bool resizeWindow(int width, int height) override { return sizeWindow(width, height); }

    void setProgramDisplay(ProgramDisplay* display) override { programDisplay = display; }
    void setEditor(vst::AEffEditor* newEditor) override;

    // Read access for tests and the editor.
    const ControlRenderer& controlState() const { return controls; }
    const NoteStack& heldKeys() const { return noteStack; }
    const EngineBuffers& blockBuffers() const { return buffers; }
    Voice& engine() { return voice; }
    const ControlEventList& queuedEvents() const { return controlEvents; }
    float controllerValueFor(int controller) const { return pendingControllerValues[controller]; }
    int currentEngineBlockSize() const { return engineBlockSize; }
    float currentEngineSampleRate() const { return engineSampleRate; }
    bool isIgnoringEvents() const { return ignoreEvents.load(std::memory_order_relaxed); }
    bool defersProgramChanges() const { return deferProgramChange.load(std::memory_order_relaxed); }
    const SettingsStore& settingsStore() const override { return settings; }

    // The values as the engine last took them on; the block driver reads its
    // switches and modes. Audio thread (or whichever thread runs the engine
    // while no audio thread does).
    EngineParams engineParams;

    // A program change fades the sounding note over this long first.
    static constexpr float programFadeSeconds = 0.004f;

protected:
    void loadFactoryBank();
    // Fills all programs from a bank file image; false (nothing changed) when
    // the image is not a bank of this plug-in.
    bool loadBankImage(const void* data, std::size_t size);
    // Copies all 64 programs of a bank image into the slots, selecting each
    // so it is converted and applied, then the remembered current one.
    void applyBank(BankFile& bank);
    bool loadProgramFile(const std::string& path);
    bool loadBankFile(const std::string& path);
    // The current program's number; the audio thread may change it (a MIDI
    // program change) while the user-interface thread reads it.
    vst::VstInt32 currentProgram() const;
    void setCurrentProgram(vst::VstInt32 program);
    // Selects a program for the engine: the caller owns the state.
    void selectOwnedProgram(vst::VstInt32 program);
    // A MIDI program change on the audio thread: selected at once when the
    // state is free, else at the next block.
    void selectProgramFromMidi(vst::VstInt32 program);
    // Old-format choices rewritten and every value as the program keeps it.
    static void normaliseProgram(ProgramRecord& record);

    // The engine's side of the hand-off: runs on the audio thread between
    // blocks, or on the calling thread while no audio thread runs.
    bool onEngineThread() const;
    void applyPendingHere();
    void drainInbox();
    void applyValue(int index, float value);
    void applyProgramValues(const float (&values)[parameters::count]);
    void endProgramFade();
    // The editor's MIDI-learn commands, pseudo-parameters 68 to 70.
    void applyMidiLearnCommand(vst::VstInt32 index, float value);

    void applySampleRate(float rate);
    std::int32_t idleStartValue() const;

    // The block, added into the outputs or written over them.
    void render(float** outputs, int n, Voice::Into into);
    // Renders one stretch of at most engineBlockSize samples.
    void processChunk(float** outputs, int offset, int n, std::size_t firstEvent, std::size_t lastEvent,
                      Voice::Into into);

    ProgramBank programs;

    std::string registryKey;
    SettingsStore settings;
    std::atomic<bool> deferProgramChange{false};
    // A deferred MIDI program change for the next idle call, or -1.
    std::atomic<std::int32_t> deferredProgram{-1};

    // Between the threads: compound changes of the bank and the current
    // program take the ownership; the engine takes on values and programs
    // from the inbox; the thread that runs the engine, none while suspended.
    StateOwnership ownership;
    EngineInbox inbox;
    std::atomic<std::thread::id> engineThread{};
    ChunkEcho chunkEcho;
    // Between resume and suspend, when an audio thread may render.
    std::atomic<bool> resumed{false};

    // The engine's own: the selection it has taken, the program waiting for
    // the sounding note's fade, a MIDI program change waiting for the state.
    std::uint32_t takenSelections = 0;
    float fadingToValues[parameters::count] = {};
    bool fadingToProgram = false;
    ControlEvent noteDuringFade{};
    std::int32_t midiProgramWaiting = -1;

    void showProgramName();
    void showProgramList(bool namesChanged);

    ProgramDisplay* programDisplay = nullptr;

    // The block getChunk answers with, kept until the next call.
    std::vector<unsigned char> chunkImage;

    float engineSampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    int engineBlockSize = initialBlockSize;

    // Which pitch each key plays; note-on asks it.
    Tuning tuning;
    float tunedPitch(int key, int channel) const;

    ControlRenderer controls;
    ControlEventList controlEvents;
    NoteStack noteStack;
    EngineBuffers buffers;
    Voice voice;

    float velocityCurveTable[128] = {};
    float pendingControllerValues[128] = {};
    std::atomic<bool> ignoreEvents{false};
    // The last MIDI-learn mode command: 1.0 while learning, else 0.
    float learnMode = 0.0f;
    // Destroyed after the destructor's body, which saves the map.
    const std::shared_ptr<MidiLearnMap> midiLearnMapHold = holdMidiLearnMap();
};
