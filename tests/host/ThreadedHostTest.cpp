// The built library driven the way multi-threaded hosts drive it: an audio
// thread rendering blocks with MIDI while the user-interface thread changes
// programs, edits, saves and loads state, copies and renames programs and
// gives idle calls. Run under the thread and undefined-behaviour sanitizers,
// any race on compound state or out-of-bounds index shows up here.

#include "vst2/Vst2Abi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace vst;

namespace {

using EntryPoint = AEffect* (*)(HostCallback);

// A host answers from whichever thread asks; it keeps nothing but counts.
std::atomic<VstIntPtr> needIdleAnswer{0};
std::atomic<int> hostRequests{0};

VstIntPtr threadSafeHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    hostRequests.fetch_add(1, std::memory_order_relaxed);
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterNeedIdle:
        return needIdleAnswer.load();
    default:
        return 0;
    }
}

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

class ThreadedHostTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        handle = dlopen(KESTU_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        create = reinterpret_cast<EntryPoint>(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(create, nullptr);
    }
    void TearDown() override
    {
        if (handle != nullptr)
            dlclose(handle);
    }

    AEffect* open(int blockSize)
    {
        AEffect* effect = create(&threadSafeHost);
        dispatch(effect, effOpen);
        dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(effect, effSetBlockSize, 0, blockSize);
        dispatch(effect, effMainsChanged, 0, 1);
        dispatch(effect, effStartProcess);
        return effect;
    }

    std::vector<unsigned char> chunkOf(AEffect* effect)
    {
        void* data = nullptr;
        const auto size = dispatch(effect, effGetChunk, 0, 0, &data);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }

    void* handle = nullptr;
    EntryPoint create = nullptr;
};

// The audio thread: random notes, the wheel, a learned controller, bend and
// program changes, in blocks of odd sizes.
void renderRandomBlocks(AEffect* effect, int blockSize, int blocks, unsigned seed, std::atomic<bool>& badOutput)
{
    std::mt19937 random(seed);
    std::vector<float> left(blockSize), right(blockSize);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<VstMidiEvent> midi(8);
    struct Events {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[8];
    } list{};
    for (int b = 0; b < blocks; ++b) {
        const int frames = 1 + static_cast<int>(random() % blockSize);
        const int count = static_cast<int>(random() % 5);
        VstInt32 previous = 0;
        for (int e = 0; e < count; ++e) {
            VstMidiEvent& event = midi[e];
            event = VstMidiEvent{};
            event.type = kVstMidiType;
            event.byteSize = sizeof event;
            // Offsets in order, as hosts hand them over.
            previous = std::max(previous, static_cast<VstInt32>(random() % frames));
            event.deltaFrames = previous;
            const int key = 36 + static_cast<int>(random() % 36);
            switch (random() % 8) {
            case 0: case 1: case 2: event.midiData[0] = char(0x90); event.midiData[1] = char(key); event.midiData[2] = char(1 + random() % 127); break;
            case 3: case 4: event.midiData[0] = char(0x80); event.midiData[1] = char(key); break;
            case 5: event.midiData[0] = char(0xB0); event.midiData[1] = char(random() % 2 ? 1 : 20); event.midiData[2] = char(random() % 128); break;
            case 6: event.midiData[0] = char(0xE0); event.midiData[1] = char(random() % 128); event.midiData[2] = char(random() % 128); break;
            default: event.midiData[0] = char(0xC0); event.midiData[1] = char(random() % 64); break;
            }
            list.events[e] = reinterpret_cast<VstEvent*>(&event);
        }
        list.numEvents = count;
        dispatch(effect, effProcessEvents, 0, 0, &list);
        effect->processReplacing(effect, nullptr, outputs, frames);
        for (int i = 0; i < frames; ++i)
            if (!std::isfinite(left[i]) || left[i] != right[i]) {
                if (!badOutput) std::fprintf(stderr, "block %d sample %d: %g %g\n", b, i, left[i], right[i]);
                badOutput = true;
            }
    }
}

// The user-interface thread: everything a user and a host do meanwhile.
void editRandomly(AEffect* effect, std::atomic<bool>& running, unsigned seed, std::vector<unsigned char> savedState)
{
    std::mt19937 random(seed);
    char text[256];
    while (running.load()) {
        switch (random() % 12) {
        case 0: dispatch(effect, effSetProgram, 0, static_cast<VstIntPtr>(random() % 64)); break;
        case 1: case 2: {
            // Not the program-format marker: a low one marks the program as
            // an old file's, converted when next selected.
            const auto index = static_cast<VstInt32>(random() % 61);
            effect->setParameter(effect, index < 60 ? index : 61, float(random() % 1001) / 1000.0f);
            break;
        }
        case 3: effect->getParameter(effect, static_cast<VstInt32>(random() % 62)); dispatch(effect, effGetParamDisplay, static_cast<VstInt32>(random() % 62), 0, text); break;
        case 4: {
            void* data = nullptr;
            dispatch(effect, effGetChunk, random() % 2, 0, &data);
            break;
        }
        case 5: dispatch(effect, effSetChunk, 0, static_cast<VstIntPtr>(savedState.size()), savedState.data()); break;
        case 6: dispatch(effect, effCopyProgram, 0, static_cast<VstIntPtr>(random() % 64)); break;
        case 7: std::snprintf(text, sizeof text, "Edit %u", unsigned(random() % 1000)); dispatch(effect, effSetProgramName, 0, 0, text); break;
        case 8: dispatch(effect, effGetProgramName, 0, 0, text); dispatch(effect, effGetProgramNameIndexed, static_cast<VstInt32>(random() % 64), 0, text); break;
        case 9: dispatch(effect, effIdle); break;
        case 10:
            // Learn a parameter onto controller 20, which the audio thread moves.
            effect->setParameter(effect, 68, 0.25f);
            effect->setParameter(effect, 69, float(random() % 60));
            break;
        default: effect->setParameter(effect, 68, 0.0f); break;
        }
    }
}

} // namespace

TEST_P(ThreadedHostTest, AudioAndUserInterfaceThreadsShareOneInstance)
{
    needIdleAnswer = GetParam();
    const int blockSize = 256;
    AEffect* effect = open(blockSize);
    const std::vector<unsigned char> savedState = chunkOf(effect);

    std::atomic<bool> running{true};
    std::atomic<bool> badOutput{false};
    std::thread editor(editRandomly, effect, std::ref(running), 7u + GetParam(), savedState);
    renderRandomBlocks(effect, blockSize, 20000, 11u + GetParam(), badOutput);
    running = false;
    editor.join();
    EXPECT_FALSE(badOutput.load());

    // What the instance ended with is whole: another instance takes it and
    // gives back the same bytes.
    const std::vector<unsigned char> ended = chunkOf(effect);
    AEffect* other = open(blockSize);
    ASSERT_EQ(dispatch(other, effSetChunk, 0, static_cast<VstIntPtr>(ended.size()), const_cast<unsigned char*>(ended.data())), 1);
    const std::vector<unsigned char> reloaded = chunkOf(other);
    ASSERT_EQ(reloaded.size(), ended.size());
    for (std::size_t i = 0; i < ended.size(); ++i)
        if (reloaded[i] != ended[i]) {
            const std::size_t record = (i - 20 - 156) / (56 + 248), field = (i - 20 - 156) % (56 + 248);
            ADD_FAILURE() << "first difference at byte " << i << ": program " << record << ", field byte " << field
                          << (field >= 56 ? " (value " + std::to_string((field - 56) / 4) + ")" : std::string());
            break;
        }
    dispatch(other, effClose);

    // Silence after all notes off and a few blocks: no key stuck.
    dispatch(effect, effStopProcess);
    dispatch(effect, effStartProcess);
    std::vector<float> left(blockSize), right(blockSize);
    float* outputs[2] = {left.data(), right.data()};
    effect->processReplacing(effect, nullptr, outputs, blockSize);
    for (float x : left)
        EXPECT_EQ(x, 0.0f);
    dispatch(effect, effMainsChanged, 0, 0);
    dispatch(effect, effClose);
}

// The host's idle answer decides which thread carries MIDI program changes.
INSTANTIATE_TEST_SUITE_P(ProgramChangesAtOnceOrOnIdle, ThreadedHostTest, ::testing::Values(0, 1));
