#pragma once

#include "support/FakeHost.h"
#include "support/SynthProbe.h"
#include "vst2/kestu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// kestu with its synth's block-driver state in reach of the tests.
class KestuUnderTest : public kestu {
public:
    using kestu::kestu;

    core::SynthProbe probe{synth()};
    ControlRenderer& controls = probe.controls();
    EngineParams& engineParams = probe.engineParams();
    ProgramBank& programs = probe.programs();
    int& engineBlockSize = probe.blockSize();
    float (&pendingControllerValues)[128] = probe.pendingControllerValues();
    float (&velocityCurveTable)[128] = probe.velocityCurveTable();

    bool loadBankImage(const void* data, std::size_t size) { return probe.loadBankImage(data, size); }
    const ControlEventList& queuedEvents() const { return probe.queuedEvents(); }
    float controllerValueFor(int controller) const { return pendingControllerValues[controller]; }
};

// An editor that records every parameter change the synth sends it, and its
// program notifications as changes of its own marks 63 (the name shown) and
// 64 (the list shown, 1 when names changed).
class RecordingEditor : public core::EditorView {
public:
    static constexpr int nameShown = 63;
    static constexpr int listShown = 64;

    struct Change {
        int index;
        float value;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;

    bool open(void*) override { return false; }
    void close() override {}
    bool isOpen() const override { return false; }
    void idle() override {}
    void size(int& width, int& height) override { width = height = 0; }
    void setScale(float) override {}
    bool onWheel(float) override { return false; }
    bool onKey(char, bool) override { return false; }
    int eventDescriptor() const override { return -1; }
    void parameterChanged(int index, float value) override { changes.push_back({index, value}); }
    void programNameChanged(int) override { changes.push_back({nameShown, 0.0f}); }
    void programListChanged(int, bool namesChanged) override
    {
        changes.push_back({listShown, namesChanged ? 1.0f : 0.0f});
    }
};

class PluginTest : public ::testing::Test {
protected:
    FakeHost host;
    std::unique_ptr<KestuUnderTest> plugin = std::make_unique<KestuUnderTest>(&FakeHost::callback);

    std::vector<float> left, right;

    // Hands the block's MIDI over and renders n frames with the replacing call.
    void render(MidiBlock& midi, int n)
    {
        plugin->processEvents(midi.list());
        render(n);
    }
    void render(int n)
    {
        left.assign(static_cast<std::size_t>(n), 0.0f);
        right.assign(static_cast<std::size_t>(n), 0.0f);
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, n);
    }

    const EngineBuffers& buffers() const { return plugin->synth().blockBuffers(); }

    // Registers a recording editor; the synth owns and deletes it.
    RecordingEditor& attachEditor()
    {
        auto editor = std::make_unique<RecordingEditor>();
        RecordingEditor& recording = *editor;
        plugin->synth().attachEditor(std::move(editor));
        return recording;
    }

    vst::VstIntPtr hostDispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f)
    {
        vst::AEffect* effect = plugin->getAeffect();
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
};
