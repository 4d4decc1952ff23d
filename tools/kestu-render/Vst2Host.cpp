#include "Vst2Host.h"

#include "HostCallback.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace render {

namespace {

using EntryPoint = vst::AEffect* (VST_CALL*)(vst::HostCallback);

// Plug-ins do not need more than this; a larger count is a broken descriptor.
constexpr int kMaxChannels = 64;

} // namespace

Vst2Host::Vst2Host(const std::string& path, double sampleRate, int blockSize) : blockSize_(blockSize)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        throw HostError("plug-in " + path + " not found: " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw HostError("plug-in " + path + " is not a file");

    if (!library_.open(path))
        throw HostError("cannot load plug-in " + path + ": " + library_.error());

    auto* entry = reinterpret_cast<EntryPoint>(library_.symbol("VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<EntryPoint>(library_.symbol("main"));
    if (entry == nullptr) {
        library_.close();
        throw HostError(path + " is not a VST 2.x plug-in: it exports neither VSTPluginMain nor main");
    }

    HostState& state = hostState();
    state.sampleRate = sampleRate;
    state.blockSize = blockSize;
    state.ioChanged = false;

    effect_ = entry(&hostCallback);
    const char* problem = nullptr;
    if (effect_ == nullptr)
        problem = "the plug-in's entry point returned no effect";
    else if (effect_->magic != vst::kEffectMagic)
        problem = "the plug-in's effect record lacks the VST magic number";
    else if (effect_->dispatcher == nullptr)
        problem = "the plug-in has no dispatcher";
    else if (effect_->numOutputs < 1)
        problem = "the plug-in has no audio outputs";
    else if (effect_->numOutputs > kMaxChannels || effect_->numInputs < 0 || effect_->numInputs > kMaxChannels)
        problem = "the plug-in reports an implausible number of audio channels";
    else if (effect_->processReplacing == nullptr && effect_->process == nullptr)
        problem = "the plug-in has no process function";
    if (problem != nullptr) {
        // A well-formed plug-in we cannot use is closed so it can free itself;
        // a record without the magic or a dispatcher is not ours to touch.
        if (effect_ != nullptr && effect_->magic == vst::kEffectMagic && effect_->dispatcher != nullptr)
            dispatch(vst::effClose);
        effect_ = nullptr;
        library_.close();
        throw HostError(path + ": " + problem);
    }

    // Older plug-ins only accumulate into the outputs; those get cleared buffers.
    useReplacing_ = (effect_->flags & vst::effFlagsCanReplacing) != 0 && effect_->processReplacing != nullptr;
    if (!useReplacing_ && effect_->process == nullptr)
        useReplacing_ = true;

    dispatch(vst::effOpen);
    dispatch(vst::effSetSampleRate, 0, 0, nullptr, float(sampleRate));
    dispatch(vst::effSetBlockSize, 0, blockSize);
    allocateBuffers();
}

Vst2Host::~Vst2Host()
{
    if (effect_ != nullptr) {
        stop();
        dispatch(vst::effClose);
    }
}

vst::VstIntPtr Vst2Host::dispatch(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                                    float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Vst2Host::allocateBuffers()
{
    const auto frames = std::size_t(blockSize_);
    inputs_.assign(std::size_t(effect_->numInputs), std::vector<float>(frames, 0.0f));
    outputs_.assign(std::size_t(effect_->numOutputs), std::vector<float>(frames, 0.0f));
    inputPointers_.clear();
    outputPointers_.clear();
    for (auto& b : inputs_)
        inputPointers_.push_back(b.data());
    for (auto& b : outputs_)
        outputPointers_.push_back(b.data());
    // Never hand over an empty pointer array.
    inputPointers_.reserve(1);
}

std::string Vst2Host::effectName()
{
    char name[256] = {};
    if (dispatch(vst::effGetEffectName, 0, 0, name) == 0 || name[0] == '\0')
        dispatch(vst::effGetProductString, 0, 0, name);
    name[sizeof name - 1] = '\0';
    return name;
}

void Vst2Host::setProgram(int program) { dispatch(vst::effSetProgram, 0, program); }

void Vst2Host::setParameter(int index, float value)
{
    if (effect_->setParameter != nullptr)
        effect_->setParameter(effect_, index, value);
}

void Vst2Host::start()
{
    if (running_)
        return;
    dispatch(vst::effMainsChanged, 0, 1);
    dispatch(vst::effStartProcess);
    running_ = true;
}

void Vst2Host::stop()
{
    if (!running_)
        return;
    dispatch(vst::effStopProcess);
    dispatch(vst::effMainsChanged, 0, 0);
    running_ = false;
}

void Vst2Host::idle() { dispatch(vst::effIdle); }

void Vst2Host::processEvents(vst::VstEvents* events) { dispatch(vst::effProcessEvents, 0, 0, events); }

void Vst2Host::process(int frames)
{
    HostState& state = hostState();
    if (state.ioChanged) {
        state.ioChanged = false;
        if (effect_->numOutputs < 1 || effect_->numOutputs > kMaxChannels || effect_->numInputs < 0 ||
            effect_->numInputs > kMaxChannels)
            throw HostError("the plug-in changed to an implausible number of audio channels");
        if (std::size_t(effect_->numOutputs) != outputs_.size() || std::size_t(effect_->numInputs) != inputs_.size())
            allocateBuffers();
    }
    if (useReplacing_) {
        effect_->processReplacing(effect_, inputPointers_.data(), outputPointers_.data(), frames);
    } else {
        for (auto& b : outputs_)
            std::fill(b.begin(), b.begin() + frames, 0.0f);
        effect_->process(effect_, inputPointers_.data(), outputPointers_.data(), frames);
    }
}

// The whole state (not one program), as a host keeps it with a session.
std::vector<std::uint8_t> Vst2Host::saveStateBytes()
{
    void* data = nullptr;
    const vst::VstIntPtr size = dispatch(vst::effGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr)
        throw HostError("the plug-in gave no state");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return {bytes, bytes + size};
}

void Vst2Host::loadStateBytes(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> copy = bytes;
    if (dispatch(vst::effSetChunk, 0, vst::VstIntPtr(copy.size()), copy.data()) != 1)
        throw HostError("the plug-in refused the state");
}

} // namespace render
