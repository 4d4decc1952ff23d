#pragma once

// What the VST 3 tests share: the bundle opened by our own host, the VST 2.x
// library driven beside it as the reference, and the same MIDI rendered
// through both, block by block.

#include "PluginHost.h"
#include "SharedLibrary.h"
#include "VstEventList.h"
#include "Vst3Host.h"
#include "vst2/Vst2Abi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vst3test {

struct MidiMessage {
    std::int64_t frame;
    std::uint8_t bytes[3];
};

// The VST 2.x library as a host without idle calls drives it: MIDI program
// changes then apply at once, as they do in VST 3, where there are no idle
// calls either.
class Vst2Reference : public render::PluginHost {
public:
    Vst2Reference(double sampleRate, int blockSize);
    ~Vst2Reference() override;

    int numPrograms() const override { return effect_->numPrograms; }
    int numParams() const override { return effect_->numParams; }
    int numOutputs() const override { return 2; }
    void setProgram(int program) override { dispatch(vst::effSetProgram, 0, program); }
    void setParameter(int index, float value) override { effect_->setParameter(effect_, index, value); }
    float parameter(int index) { return effect_->getParameter(effect_, index); }
    std::string programName(int program);
    void start() override;
    void stop() override;
    void idle() override {}
    void processEvents(vst::VstEvents* events) override { dispatch(vst::effProcessEvents, 0, 0, events); }
    void process(int frames) override;
    const float* output(int channel) const override { return outputs_[std::size_t(channel)].data(); }
    vst::AEffect* effect() const { return effect_; }
    vst::VstIntPtr dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f);

private:
    render::SharedLibrary library_;
    vst::AEffect* effect_ = nullptr;
    bool running_ = false;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> pointers_;
};

std::unique_ptr<render::Vst3Host> openBundle(double sampleRate = 44100.0, int blockSize = 512);

// Plays `midi` through the plug-in in blocks of `blockSize` for `frames`
// frames; both channels, one after the other. `beforeBlock` runs before
// each block with its first frame.
template <class BeforeBlock>
std::vector<float> render(render::PluginHost& plugin, const std::vector<MidiMessage>& midi, int blockSize,
                          std::int64_t frames, BeforeBlock beforeBlock)
{
    std::vector<float> left, right;
    render::VstEventList events(midi.size() + 1);
    plugin.start();
    std::size_t next = 0;
    for (std::int64_t start = 0; start < frames; start += blockSize) {
        beforeBlock(start);
        events.clear();
        while (next < midi.size() && midi[next].frame < start + blockSize) {
            events.add(std::int32_t(midi[next].frame - start), midi[next].bytes, 3);
            ++next;
        }
        plugin.processEvents(events.list());
        plugin.process(blockSize);
        left.insert(left.end(), plugin.output(0), plugin.output(0) + blockSize);
        right.insert(right.end(), plugin.output(1), plugin.output(1) + blockSize);
    }
    plugin.stop();
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

inline std::vector<float> render(render::PluginHost& plugin, const std::vector<MidiMessage>& midi, int blockSize,
                                 std::int64_t frames)
{
    return render(plugin, midi, blockSize, frames, [](std::int64_t) {});
}

// How two renders differ: the samples that differ and the largest difference.
struct Difference {
    std::size_t samples = 0;
    double largest = 0.0;
};
Difference compare(const std::vector<float>& a, const std::vector<float>& b);
double peak(const std::vector<float>& samples);

} // namespace vst3test
