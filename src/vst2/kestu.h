#pragma once

#include "core/Event.h"
#include "core/HostLink.h"
#include "core/Synth.h"
#include "vst2/AudioEffectX.h"
#include "vst2/ChunkEcho.h"

#include <vector>

// Kestu as a VST 2.x plug-in: the object a host creates through the
// library's entry point. It answers the host's opcodes with the synth's own
// calls and tells the host what the synth reports, in VST 2.x's words.
class kestu : public vst::AudioEffectX, public core::HostLink {
public:
    static constexpr vst::VstInt32 programCount = core::Synth::programCount;
    static constexpr vst::VstInt32 parameterCount = core::Synth::parameterCount;
    static constexpr vst::VstInt32 uniqueId = core::Synth::uniqueId;
    static_assert(uniqueId == vst::fourCharCode('V', 'o', 'k', '1'));

    explicit kestu(vst::HostCallback audioMaster);
    ~kestu() override;

    core::Synth& synth() { return core; }
    // Wraps the synth's editor, once attached, for the host.
    void wrapEditor();

    // Audio: the block's events are kept until the block renders.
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

    // Parameters, and the MIDI-learn commands beyond them.
    void setParameter(vst::VstInt32 index, float value) override;
    float getParameter(vst::VstInt32 index) override;
    void getParameterLabel(vst::VstInt32 index, char* label) override;
    void getParameterDisplay(vst::VstInt32 index, char* text) override;
    void getParameterName(vst::VstInt32 index, char* text) override;

    // Programs.
    void setProgram(vst::VstInt32 program) override;
    vst::VstInt32 getProgram() override { return core.currentProgram(); }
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

    // What the synth tells its host.
    void gestureBegan(parameters::Id id) override;
    void parameterEdited(parameters::Id id, float value, core::Thread thread) override;
    void gestureEnded(parameters::Id id) override;
    void valuesChanged(core::Thread thread) override;
    bool canResizeEditor() override;
    bool resizeEditor(int width, int height) override;

private:
    core::Synth core;
    // The events of the block the host is about to render; their room is
    // kept between blocks.
    std::vector<core::Event> blockEvents;
    // The block getChunk answers with, kept until the next call.
    std::vector<unsigned char> chunkImage;
    // Host threads set parameters while the audio thread disarms it.
    ChunkEcho chunkEcho;
};
