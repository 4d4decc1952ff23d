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
    using kestu::programChangePending;
    using kestu::pendingProgram;
    using kestu::velocityCurveTable;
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
};
