#pragma once

// The same synth through its VST 2.x library, driven as a VST 2.x host
// drives it: what the CLAP plug-in's sound, texts, state and pixels are
// compared with.

#include "vst2/Vst2Abi.h"

#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace claptest {

class Vst2Reference {
public:
    explicit Vst2Reference(const std::string& path)
    {
        using Entry = vst::AEffect*(VST_CALL*)(vst::HostCallback);
#ifdef _WIN32
        handle = LoadLibraryA(path.c_str());
        if (handle == nullptr)
            return;
        auto entry = reinterpret_cast<Entry>(
            reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), "VSTPluginMain")));
#else
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        auto entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
#endif
        if (entry != nullptr)
            effect = entry(&callback);
        if (effect != nullptr)
            dispatch(vst::effOpen);
    }
    ~Vst2Reference()
    {
        if (effect != nullptr) {
            if (running) {
                dispatch(vst::effStopProcess);
                dispatch(vst::effMainsChanged, 0, 0);
            }
            dispatch(vst::effClose);
        }
#ifdef _WIN32
        if (handle != nullptr)
            FreeLibrary(static_cast<HMODULE>(handle));
#else
        if (handle != nullptr)
            dlclose(handle);
#endif
    }
    Vst2Reference(const Vst2Reference&) = delete;
    Vst2Reference& operator=(const Vst2Reference&) = delete;

    bool ok() const { return effect != nullptr; }

    vst::VstIntPtr dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    void start(double sampleRate, int blockSize)
    {
        dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        dispatch(vst::effSetBlockSize, 0, blockSize);
        dispatch(vst::effMainsChanged, 0, 1);
        dispatch(vst::effStartProcess);
        running = true;
        left.assign(static_cast<std::size_t>(blockSize), 0.0f);
        right.assign(static_cast<std::size_t>(blockSize), 0.0f);
    }

    // One block: these MIDI messages (frame, three bytes) then the audio.
    struct Message {
        std::int32_t frame;
        std::uint8_t bytes[3];
    };
    void process(int frames, const std::vector<Message>& messages)
    {
        std::vector<vst::VstMidiEvent> events(messages.size());
        std::vector<unsigned char> storage(sizeof(vst::VstEvents) + sizeof(vst::VstEvent*) * (messages.size() + 2));
        auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
        list->numEvents = static_cast<vst::VstInt32>(messages.size());
        auto** slots =
            reinterpret_cast<vst::VstEvent**>(storage.data() + offsetof(vst::VstEvents, events));
        for (std::size_t i = 0; i < messages.size(); ++i) {
            events[i] = {};
            events[i].type = vst::kVstMidiType;
            events[i].byteSize = sizeof(vst::VstMidiEvent);
            events[i].deltaFrames = messages[i].frame;
            for (int b = 0; b < 3; ++b)
                events[i].midiData[b] = static_cast<char>(messages[i].bytes[b]);
            slots[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
        }
        dispatch(vst::effProcessEvents, 0, 0, list);
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, frames);
    }

    std::string display(int index)
    {
        char text[256] = {};
        char label[256] = {};
        dispatch(vst::effGetParamDisplay, index, 0, text);
        dispatch(vst::effGetParamLabel, index, 0, label);
        return label[0] != '\0' ? std::string(text) + " " + label : std::string(text);
    }

    std::vector<unsigned char> chunk()
    {
        void* data = nullptr;
        const auto size = dispatch(vst::effGetChunk, 0, 0, &data);
        if (size <= 0 || data == nullptr)
            return {};
        const auto* bytes = static_cast<const unsigned char*>(data);
        return {bytes, bytes + size};
    }

    vst::AEffect* effect = nullptr;
    std::vector<float> left, right;

private:
    // Answers as kestu-render does: a 2.4 host that needs no idle, so MIDI
    // program changes take effect in their block, as through CLAP.
    static vst::VstIntPtr VST_CALL callback(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float)
    {
        switch (opcode) {
        case vst::audioMasterVersion:
            return 2400;
        case vst::audioMasterWantMidi:
        case vst::audioMasterUpdateDisplay:
        case vst::audioMasterAutomate:
            return 1;
        default:
            return 0;
        }
    }

    void* handle = nullptr;
    bool running = false;
};

} // namespace claptest
