#pragma once

#include "plugin/kestu.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// kestu with its block-driver state in reach of the tests.
class KestuUnderTest : public kestu {
public:
    using kestu::kestu;
    using kestu::controls;
    using kestu::engineBlockSize;
    using kestu::pendingControllerValues;
    using kestu::velocityCurveTable;
    using kestu::programs;
    using kestu::loadBankImage;
};

// An editor that records every parameter change the plug-in object sends it,
// and its program notifications as changes of its own marks 63 (the name
// shown) and 64 (the list shown, 1 when names changed).
class RecordingEditor : public vst::AEffEditor, public ProgramDisplay {
public:
    static constexpr vst::VstInt32 nameShown = 63;
    static constexpr vst::VstInt32 listShown = 64;

    using vst::AEffEditor::AEffEditor;

    struct Change {
        vst::VstInt32 index;
        float value;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;

    void setParameter(vst::VstInt32 index, float value) override { changes.push_back({index, value}); }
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

    const EngineBuffers& buffers() const { return plugin->blockBuffers(); }

    // Registers a recording editor; the plug-in object owns and deletes it.
    RecordingEditor& attachEditor()
    {
        auto* editor = new RecordingEditor(plugin.get());
        plugin->setEditor(editor);
        plugin->setProgramDisplay(editor);
        return *editor;
    }

    vst::VstIntPtr hostDispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f)
    {
        vst::AEffect* effect = plugin->getAeffect();
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
};
