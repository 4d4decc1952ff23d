#pragma once

// Loads a VST 2.x plug-in from a shared library and drives it the way a host
// does: open, configure, resume, process blocks, suspend, close, unload. Any
// refusal by the library or the plug-in becomes a one-line HostError.

#include "PluginHost.h"
#include "SharedLibrary.h"
#include "vst2/Vst2Abi.h"

#include <string>
#include <vector>

namespace render {

class Vst2Host : public PluginHost {
public:
    Vst2Host(const std::string& path, double sampleRate, int blockSize);
    ~Vst2Host() override;
    Vst2Host(const Vst2Host&) = delete;
    Vst2Host& operator=(const Vst2Host&) = delete;

    int numPrograms() const override { return effect_->numPrograms; }
    int numParams() const override { return effect_->numParams; }
    int numOutputs() const override { return effect_->numOutputs; }
    bool canReplace() const { return useReplacing_; }
    std::string effectName();

    void setProgram(int program) override;
    void setParameter(int index, float value) override;
    float parameter(int index) const { return effect_->getParameter(effect_, index); }

    // effMainsChanged on and effStartProcess; stop() undoes it.
    void start() override;
    void stop() override;

    // Some plug-ins carry out deferred work (program changes) on idle calls.
    void idle() override;

    void processEvents(vst::VstEvents* events) override;

    // Renders `frames` (at most the block size) into the plug-in's outputs.
    void process(int frames) override;
    const float* output(int channel) const override { return outputs_[std::size_t(channel)].data(); }
    std::vector<std::uint8_t> saveStateBytes() override;
    void loadStateBytes(const std::vector<std::uint8_t>& bytes) override;

private:
    vst::VstIntPtr dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f);
    void allocateBuffers();

    SharedLibrary library_;
    vst::AEffect* effect_ = nullptr;
    bool useReplacing_ = false;
    bool running_ = false;
    int blockSize_ = 0;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
};

} // namespace render
