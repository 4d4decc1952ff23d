#pragma once

// The built plug-in library as a host sees it: loaded once, any number of
// instances made from it, each driven through the VST 2.x interface only.

#include "programs/ParameterTable.h"
#include "vst2/Vst2Abi.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace presets {

class PluginLibrary {
public:
    explicit PluginLibrary(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
            throw std::runtime_error(dlerror());
        entry = reinterpret_cast<vst::AEffect* (*)(vst::HostCallback)>(dlsym(handle, "VSTPluginMain"));
        if (entry == nullptr)
            throw std::runtime_error("no VSTPluginMain");
    }
    ~PluginLibrary() { dlclose(handle); }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Hosts make and close instances from one thread; so do we, while the
    // instances themselves may render on several threads at once.
    vst::AEffect* create()
    {
        std::lock_guard<std::mutex> lock(lifecycle);
        return entry(&answer);
    }
    void destroy(vst::AEffect* effect)
    {
        std::lock_guard<std::mutex> lock(lifecycle);
        effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0);
    }

private:
    static vst::VstIntPtr VST_CALL answer(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float)
    {
        return opcode == vst::audioMasterVersion ? 2400 : 0;
    }

    void* handle;
    vst::AEffect* (*entry)(vst::HostCallback) = nullptr;
    std::mutex lifecycle;
};

// What one played note reached: the largest sample magnitude on either output
// (infinite when a sample was not finite) and where it fell.
struct NotePeak {
    double peak = 0;
    long frame = 0; // from the note-on
};

// One running instance at one sample rate with processing started.
class PluginInstance {
public:
    static constexpr int kBlock = 512;

    PluginInstance(PluginLibrary& library, double sampleRate) : library(library), effect(library.create())
    {
        if (effect == nullptr)
            throw std::runtime_error("VSTPluginMain returned no instance");
        dispatch(vst::effOpen, 0, 0, nullptr, 0);
        dispatch(vst::effSetSampleRate, 0, 0, nullptr, float(sampleRate));
        dispatch(vst::effSetBlockSize, 0, kBlock, nullptr, 0);
        dispatch(vst::effMainsChanged, 0, 1, nullptr, 0);
        dispatch(vst::effStartProcess, 0, 0, nullptr, 0);
    }
    ~PluginInstance()
    {
        dispatch(vst::effStopProcess, 0, 0, nullptr, 0);
        dispatch(vst::effMainsChanged, 0, 0, nullptr, 0);
        library.destroy(effect);
    }
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    void selectProgram(int slot) { dispatch(vst::effSetProgram, 0, slot, nullptr, 0); }
    void setParameter(int index, float value) { effect->setParameter(effect, index, value); }

    std::string programName()
    {
        char name[vst::kVstMaxProgNameLen + 1] = {};
        dispatch(vst::effGetProgramName, 0, 0, name, 0);
        return name;
    }

    std::array<float, 62> programValues()
    {
        std::array<float, 62> values{};
        for (int i = 0; i < parameters::count; ++i)
            values[std::size_t(i)] = effect->getParameter(effect, i);
        return values;
    }

    // Presses a key at the start of a block, lets it go after holdFrames and
    // renders releaseFrames more. The samples go to `audio` when it is given.
    NotePeak play(int key, int velocity, long holdFrames, long releaseFrames, std::vector<float>* audio = nullptr)
    {
        NotePeak result;
        const long total = holdFrames + releaseFrames;
        for (long start = 0; start < total; start += kBlock) {
            events.clear();
            if (start == 0)
                addEvent(0, 0x90, key, velocity);
            if (holdFrames >= start && holdFrames < start + kBlock)
                addEvent(int(holdFrames - start), 0x80, key, 0);
            if (!events.empty())
                sendEvents();
            float* outputs[2] = {left.data(), right.data()};
            effect->processReplacing(effect, nullptr, outputs, kBlock);
            const int frames = int(std::min<long>(kBlock, total - start));
            for (int i = 0; i < frames; ++i) {
                const double a = std::max(std::fabs(double(left[std::size_t(i)])), std::fabs(double(right[std::size_t(i)])));
                const double magnitude = std::isfinite(a) ? a : HUGE_VAL;
                if (magnitude > result.peak) {
                    result.peak = magnitude;
                    result.frame = start + i;
                }
            }
            if (audio != nullptr)
                audio->insert(audio->end(), left.begin(), left.begin() + frames);
        }
        return result;
    }

    // Renders `blocks` blocks with no events: the oscillators run on.
    void rest(int blocks)
    {
        float* outputs[2] = {left.data(), right.data()};
        for (int b = 0; b < blocks; ++b)
            effect->processReplacing(effect, nullptr, outputs, kBlock);
    }

private:
    vst::VstIntPtr dispatch(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr, float opt)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    void addEvent(int offset, int status, int data1, int data2)
    {
        vst::VstMidiEvent event{};
        event.type = vst::kVstMidiType;
        event.byteSize = sizeof(vst::VstMidiEvent);
        event.deltaFrames = offset;
        event.midiData[0] = char(status);
        event.midiData[1] = char(data1);
        event.midiData[2] = char(data2);
        events.push_back(event);
    }

    void sendEvents()
    {
        vst::VstEvents list{}; // room for the two events a note can need in one block
        list.numEvents = vst::VstInt32(events.size());
        for (std::size_t i = 0; i < events.size(); ++i)
            list.events[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
        dispatch(vst::effProcessEvents, 0, 0, &list, 0);
    }

    PluginLibrary& library;
    vst::AEffect* effect;
    std::vector<vst::VstMidiEvent> events;
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
};

} // namespace presets
