#pragma once

// A scripted VST 2.x host for tests: answers the plug-in's requests as told
// and records which ones it made.

#include "vst2/Vst2Abi.h"

#include <cstring>
#include <vector>

struct FakeHost {
    vst::VstIntPtr versionAnswer = 2400;
    vst::VstIntPtr needIdleAnswer = 0;
    // Whether audioMasterCanDo "sizeWindow" says yes.
    bool canSizeWindow = false;

    struct Call {
        vst::VstInt32 opcode;
        vst::VstInt32 index;
        vst::VstIntPtr value;
        float opt;
    };
    std::vector<Call> calls;

    int count(vst::VstInt32 opcode) const
    {
        int n = 0;
        for (const auto& call : calls)
            n += call.opcode == opcode ? 1 : 0;
        return n;
    }

    // The host callback is a plain function; it reaches the current host here.
    static FakeHost*& current()
    {
        static FakeHost* host = nullptr;
        return host;
    }

    static vst::VstIntPtr callback(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                                   void* ptr, float opt)
    {
        FakeHost* host = current();
        if (host == nullptr)
            return 0;
        host->calls.push_back({opcode, index, value, opt});
        switch (opcode) {
        case vst::audioMasterVersion:
            return host->versionAnswer;
        case vst::audioMasterNeedIdle:
            return host->needIdleAnswer;
        case vst::audioMasterCanDo:
            return host->canSizeWindow && ptr != nullptr &&
                           std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0
                       ? 1
                       : 0;
        default:
            return 0;
        }
    }

    FakeHost() { current() = this; }
    ~FakeHost() { current() = nullptr; }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
};

// A block's worth of MIDI, laid out as hosts hand it over.
class MidiBlock {
public:
    MidiBlock& add(int deltaFrames, int status, int data1, int data2)
    {
        vst::VstMidiEvent event{};
        event.type = vst::kVstMidiType;
        event.byteSize = sizeof(vst::VstMidiEvent);
        event.deltaFrames = deltaFrames;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        events.push_back(event);
        return *this;
    }
    MidiBlock& noteOn(int deltaFrames, int key, int velocity) { return add(deltaFrames, 0x90, key, velocity); }
    MidiBlock& noteOff(int deltaFrames, int key) { return add(deltaFrames, 0x80, key, 0); }
    MidiBlock& controller(int deltaFrames, int number, int value) { return add(deltaFrames, 0xB0, number, value); }
    MidiBlock& bend(int deltaFrames, int value14)
    {
        // Low seven bits first: the centre, 8192, becomes 0x00 then 0x40.
        return add(deltaFrames, 0xE0, value14 & 0x7F, (value14 >> 7) & 0x7F);
    }
    // A program change has one data byte; the 0 only fills the third slot.
    MidiBlock& programChange(int deltaFrames, int program) { return add(deltaFrames, 0xC0, program, 0); }

    // The result points into this object's two vectors, so it lasts only until the next add or
    // list call or the end of the block. Events keep the order of the calls; nothing sorts them by
    // deltaFrames.
    vst::VstEvents* list()
    {
        // The struct is followed by enough bytes for one pointer per event, as the list has no
        // fixed length.
        storage.assign(sizeof(vst::VstEvents) + sizeof(vst::VstEvent*) * events.size(), 0);
        auto* list = reinterpret_cast<vst::VstEvents*>(storage.data());
        list->numEvents = static_cast<vst::VstInt32>(events.size());
        for (std::size_t i = 0; i < events.size(); ++i)
            list->events[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
        return list;
    }

private:
    std::vector<vst::VstMidiEvent> events;
    std::vector<unsigned char> storage;
};
