#pragma once

// Loads a VST 3 bundle and drives its first audio class the way a host
// does: module entry, factory, component and controller, set-up, blocks.
// VST 2.x-style MIDI is turned into VST 3's note events and, through the
// plug-in's MIDI mapping, parameter changes; parameters are addressed by
// position among those a host shows (neither hidden nor the program
// change), with VST 3's normalised values.

#include "PluginHost.h"
#include "SharedLibrary.h"
#include "Vst3HostObjects.h"
#include "vst3/Vst3Interfaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace render {

class Vst3Host : public PluginHost {
public:
    Vst3Host(const std::string& bundlePath, double sampleRate, int blockSize);
    ~Vst3Host() override;
    Vst3Host(const Vst3Host&) = delete;
    Vst3Host& operator=(const Vst3Host&) = delete;

    int numPrograms() const override { return programCount_; }
    int numParams() const override { return static_cast<int>(shownIds_.size()); }
    int numOutputs() const override { return 2; }

    // Both reach the plug-in with the next block, at its first sample.
    void setProgram(int program) override;
    void setParameter(int index, float value) override;

    void start() override;
    void stop() override;
    void idle() override {}
    void processEvents(vst::VstEvents* events) override;
    void process(int frames) override;
    const float* output(int channel) const override { return outputs_[std::size_t(channel)].data(); }
    std::vector<std::uint8_t> saveStateBytes() override
    {
        std::vector<std::uint8_t> bytes;
        if (!saveState(bytes))
            throw HostError("the plug-in gave no state");
        return bytes;
    }
    void loadStateBytes(const std::vector<std::uint8_t>& bytes) override
    {
        if (!loadState(bytes))
            throw HostError("the plug-in refused the state");
    }

    // For tests and tools that look closer.
    v3_component** component() const { return component_; }
    v3_audio_processor** processor() const { return processor_; }
    v3_edit_controller** controller() const { return controller_; }
    HostContext& host() { return host_; }
    // A change for the next block at `offset`.
    void queueChange(v3_param_id id, std::int32_t offset, double value);
    void queueEvent(const v3_event& event) { events_.add(event); }
    // What the plug-in reported in the last block's output changes.
    HostParameterChanges& outputChanges() { return outputChanges_; }
    bool saveState(std::vector<std::uint8_t>& bytes);
    bool loadState(const std::vector<std::uint8_t>& bytes);
    bool setParameterAt(int frame, int index, float value) override;
    v3_param_id shownId(int index) const { return shownIds_[std::size_t(index)]; }
    bool programParameter(v3_param_id& id) const;

private:
    void release();
    v3_param_id mappedId(std::int16_t channel, std::int16_t controller, bool& found);

    SharedLibrary library_;
    bool entered_ = false;
    v3_plugin_factory** factory_ = nullptr;
    v3_component** component_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    v3_midi_mapping** mapping_ = nullptr;
    bool separateController_ = false;
    bool active_ = false;
    int programCount_ = 0;
    v3_param_id programId_ = 0;
    bool hasProgramId_ = false;
    std::vector<v3_param_id> shownIds_;

    HostContext host_;
    HostParameterChanges inputChanges_;
    HostParameterChanges outputChanges_;
    HostEventList events_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> outputPointers_;
};

} // namespace render
