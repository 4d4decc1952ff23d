#pragma once

#include "vst2/AEffEditor.h"
#include "vst2/Vst2Abi.h"

namespace vst {

// Base of a VST 2.x plug-in object. It owns the descriptor the host holds,
// turns dispatcher opcodes into virtual calls and gives every opcode a plug-in
// does not handle the published interface's default answer.
class AudioEffectX {
public:
    AudioEffectX(HostCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffectX();

    AudioEffectX(const AudioEffectX&) = delete;
    AudioEffectX& operator=(const AudioEffectX&) = delete;

    AEffect* getAeffect() { return &cEffect; }
    HostCallback getAudioMaster() const { return audioMaster; }
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // Lifecycle.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    // Audio.
    virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);
    virtual VstInt32 processEvents(VstEvents*) { return 0; }
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    virtual void setBlockSizeAndSampleRate(VstInt32 size, float rate)
    {
        blockSize = size;
        sampleRate = rate;
    }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }

    // Parameters.
    virtual void setParameter(VstInt32, float) {}
    virtual float getParameter(VstInt32) { return 0.0f; }
    virtual void setParameterAutomated(VstInt32 index, float value);
    virtual void getParameterLabel(VstInt32, char* text) { *text = '\0'; }
    virtual void getParameterDisplay(VstInt32, char* text) { *text = '\0'; }
    virtual void getParameterName(VstInt32, char* text) { *text = '\0'; }
    virtual bool canParameterBeAutomated(VstInt32) { return true; }

    // Programs.
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { *name = '\0'; }
    virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
    virtual bool copyProgram(VstInt32) { return false; }
    // The whole state (isPreset false) or the current program (true) as one
    // block the plug-in owns until its next getChunk; answers the size.
    virtual VstInt32 getChunk(void** data, bool /*isPreset*/)
    {
        *data = nullptr;
        return 0;
    }
    // Answers 1 when the chunk was taken, 0 when it was refused unchanged.
    virtual VstInt32 setChunk(void*, VstInt32, bool /*isPreset*/) { return 0; }

    // What a VST 2.x host's setParameter and effSetChunk reach; the plug-in's
    // own calls go to setParameter and setChunk directly.
    virtual void hostSetsParameter(VstInt32 index, float value) { setParameter(index, value); }
    virtual VstInt32 hostSetsChunk(void* data, VstInt32 byteSize, bool isPreset)
    {
        return setChunk(data, byteSize, isPreset);
    }

    // Identity and capabilities.
    virtual bool getOutputProperties(VstInt32, VstPinProperties*) { return false; }
    virtual bool getInputProperties(VstInt32, VstPinProperties*) { return false; }
    virtual VstInt32 getPlugCategory();
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32, VstIntPtr, void*, float) { return 0; }
    virtual VstInt32 canDo(char*) { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstInt32 fxIdle() { return 0; }

    // Host requests.
    virtual VstInt32 getMasterVersion();
    virtual bool needIdle();
    virtual void wantEvents(VstInt32 filter = 1);
    virtual bool updateDisplay();
    // Tells the host of a user's edit of a parameter, already set.
    bool automate(VstInt32 index, float value);
    // Brackets a user's edit of one parameter, so hosts can record touch
    // automation and group undo steps.
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
    virtual bool sizeWindow(VstInt32 width, VstInt32 height);
    // Whether the host says yes to a capability ("sizeWindow").
    virtual bool canHostDo(const char* text);
    virtual bool ioChanged();

    // The editor registers itself here; the base deletes it on destruction.
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

protected:
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setFlag(VstInt32 flag, bool on);
    void canProcessReplacing(bool on = true) { setFlag(effFlagsCanReplacing, on); }
    void isSynth(bool on = true) { setFlag(effFlagsIsSynth, on); }
    void hasVu(bool on = true) { setFlag(effFlagsHasVu, on); }
    void hasClip(bool on = true) { setFlag(effFlagsHasClip, on); }
    void programsAreChunks(bool on = true) { setFlag(effFlagsProgramChunks, on); }

    HostCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect{};

private:
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
};

} // namespace vst
