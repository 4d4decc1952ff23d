#include "Vst3TestSupport.h"

#include <algorithm>
#include <cmath>

namespace vst3test {

namespace {

vst::VstIntPtr VST_CALL referenceHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*,
                                      float)
{
    switch (opcode) {
    case vst::audioMasterVersion:
        return vst::kVstVersion;
    case vst::audioMasterWantMidi:
        return 1;
    default:
        return 0; // no idle calls, no time, no abilities
    }
}

using EntryPoint = vst::AEffect* (VST_CALL*)(vst::HostCallback);

} // namespace

Vst2Reference::Vst2Reference(double sampleRate, int blockSize)
{
    if (!library_.open(KESTU_LIBRARY))
        throw render::HostError(library_.error());
    auto* entry = reinterpret_cast<EntryPoint>(library_.symbol("VSTPluginMain"));
    effect_ = entry != nullptr ? entry(&referenceHost) : nullptr;
    if (effect_ == nullptr)
        throw render::HostError("no VST 2.x effect");
    dispatch(vst::effOpen);
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, float(sampleRate));
    dispatch(vst::effSetBlockSize, 0, blockSize);
    outputs_.assign(2, std::vector<float>(std::size_t(blockSize), 0.0f));
    for (auto& channel : outputs_)
        pointers_.push_back(channel.data());
}

Vst2Reference::~Vst2Reference()
{
    stop();
    dispatch(vst::effClose);
}

vst::VstIntPtr Vst2Reference::dispatch(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                                       float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string Vst2Reference::programName(int program)
{
    char name[64] = {};
    dispatch(vst::effGetProgramNameIndexed, program, 0, name);
    return name;
}

void Vst2Reference::start()
{
    if (running_)
        return;
    dispatch(vst::effMainsChanged, 0, 1);
    dispatch(vst::effStartProcess);
    running_ = true;
}

void Vst2Reference::stop()
{
    if (!running_)
        return;
    dispatch(vst::effStopProcess);
    dispatch(vst::effMainsChanged, 0, 0);
    running_ = false;
}

void Vst2Reference::process(int frames) { effect_->processReplacing(effect_, nullptr, pointers_.data(), frames); }

std::unique_ptr<render::Vst3Host> openBundle(double sampleRate, int blockSize)
{
    return std::make_unique<render::Vst3Host>(KESTU_VST3_BUNDLE, sampleRate, blockSize);
}

Difference compare(const std::vector<float>& a, const std::vector<float>& b)
{
    Difference d;
    const std::size_t n = std::min(a.size(), b.size());
    d.samples = std::max(a.size(), b.size()) - n;
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            ++d.samples;
            d.largest = std::max(d.largest, double(std::fabs(a[i] - b[i])));
        }
    }
    return d;
}

double peak(const std::vector<float>& samples)
{
    double p = 0.0;
    for (float s : samples)
        p = std::max(p, double(std::fabs(s)));
    return p;
}

} // namespace vst3test
