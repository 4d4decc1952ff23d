#pragma once

#include "plugin/ControlEvent.h"
#include "plugin/ControlRenderer.h"
#include "plugin/EngineBuffers.h"
#include "plugin/EngineParams.h"
#include "plugin/NoteStack.h"
#include "plugin/Voice.h"
#include "programs/ProgramBank.h"
#include "settings/SettingsStore.h"
#include "vst/AudioEffectX.h"

#include <cstdint>
#include <string>

class BankFile;
class MidiLearnMap;

// The one MIDI-learn map of the process, shared by every instance.
extern MidiLearnMap midiLearnMap;

// The plug-in object a host creates through the library's entry point: a
// monophonic three-oscillator synthesizer with two outputs carrying the
// same voice.
class kestu : public vst::AudioEffectX {
public:
    static constexpr vst::VstInt32 programCount = 64;
    static constexpr vst::VstInt32 parameterCount = 62;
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
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(vst::VstInt32 category, vst::VstInt32 index, char* text) override;
    bool copyProgram(vst::VstInt32 destination) override;

    // Identity and capabilities.
    bool getOutputProperties(vst::VstInt32 index, vst::VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    vst::VstInt32 getVendorVersion() override;
    vst::VstIntPtr vendorSpecific(vst::VstInt32 index, vst::VstIntPtr value, void* ptr, float opt) override;
    vst::VstInt32 canDo(char* text) override;

    // Operations for the editor and the MIDI intake.
    vst::VstInt32 selectProgram(vst::VstInt32 program);
    vst::VstInt32 previousProgram();
    vst::VstInt32 nextProgram();
    void copyCurrentProgram();
    // Program (isProgram) or bank files: a load returns false with nothing
    // changed when the file is not one of ours, and false after a fault it
    // caught; a save returns true whether or not the file could be written.
    bool loadProgram(const std::string& path, bool isProgram);
    bool saveProgram(const std::string& path, bool isProgram);
    void pasteProgram();
    void resetVoice();
    void initprocess();

    // MIDI learn, behind the editor's menu: both remember the path and end
    // learning first; an empty path (a cancelled dialog) touches no file.
    void exportMidiLearn(const std::string& path);
    void importMidiLearn(const std::string& path);

    // Read access for tests and the editor.
    const ControlRenderer& controlState() const { return controls; }
    const NoteStack& heldKeys() const { return noteStack; }
    const EngineBuffers& blockBuffers() const { return buffers; }
    Voice& engine() { return voice; }
    const ControlEventList& queuedEvents() const { return controlEvents; }
    float controllerValueFor(int controller) const { return pendingControllerValues[controller]; }
    int currentEngineBlockSize() const { return engineBlockSize; }
    float currentEngineSampleRate() const { return engineSampleRate; }
    bool isIgnoringEvents() const { return ignoreEvents; }
    bool defersProgramChanges() const { return deferProgramChange; }
    const SettingsStore& settingsStore() const { return settings; }

    // The switches and modes the block driver reads; written by the parameter mapping.
    EngineParams engineParams;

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
    void applyParameter(int index, float value);
    // The editor's MIDI-learn commands, pseudo-parameters 68 to 70.
    void applyMidiLearnCommand(vst::VstInt32 index, float value);
    void applyToEngine(int index, float value, float record);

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
    bool deferProgramChange = false;
    bool programChangePending = false;
    std::int32_t pendingProgram = 0;

    float engineSampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    int engineBlockSize = initialBlockSize;

    ControlRenderer controls;
    ControlEventList controlEvents;
    NoteStack noteStack;
    EngineBuffers buffers;
    Voice voice;

    float velocityCurveTable[128] = {};
    float pendingControllerValues[128] = {};
    bool ignoreEvents = false;
    // The last MIDI-learn mode command: 1.0 while learning, else 0.
    float learnMode = 0.0f;
};
