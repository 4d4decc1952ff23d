#pragma once

// Loads an LV2 plug-in from its bundle folder through lilv and drives it as
// a host does: instantiate with a URID map and the block options, connect
// every port, activate, run blocks with their MIDI as an atom sequence,
// deactivate. Programs are the plug-in's presets in the order of their URIs;
// parameter INDEX is the INDEX-th control input port. Besides rendering it
// saves and restores the plug-in's state the way hosts do, through lilv's
// state in Turtle, for the tests.

#include "PluginHost.h"

#include <cstdint>
#include <memory>
#include <string>

namespace render {

class Lv2Host : public PluginHost {
public:
    // The bundle folder (ending ".lv2"); its first plug-in is loaded.
    Lv2Host(const std::string& bundlePath, double sampleRate, int blockSize);
    ~Lv2Host() override;
    Lv2Host(const Lv2Host&) = delete;
    Lv2Host& operator=(const Lv2Host&) = delete;

    int numPrograms() const override;
    int numParams() const override;
    int numOutputs() const override;

    // Applies preset `program` as hosts load one: its port values and its state.
    void setProgram(int program) override;
    void setParameter(int index, float value) override;

    void start() override;
    void stop() override;
    void idle() override {}

    void processEvents(vst::VstEvents* events) override;
    void process(int frames) override;
    const float* output(int channel) const override;
    // Through the plug-in's state interface: its one chunk property.
    std::vector<std::uint8_t> saveStateBytes() override;
    void loadStateBytes(const std::vector<std::uint8_t>& bytes) override;

    // Host-side state, as a session saves it: control values and the
    // plug-in's own state, in Turtle. restoreState is false for text lilv
    // cannot read; what the plug-in makes of it shows in the next save.
    std::string saveState();
    bool restoreState(const std::string& turtle);

    std::string presetName(int program) const;
    float controlValue(int index) const;
    std::string controlSymbol(int index) const;
    // Connects `port` to a buffer of the caller's own (or to none), as a
    // host may between blocks; the next process() renders into it.
    void connectPort(unsigned port, void* data);
    // The plug-in instance's handle (LV2_Handle) and its extension data.
    void* handle() const;
    const void* extensionData(const char* uri) const;
    // The host's URID map, for a test that talks to the plug-in directly.
    unsigned map(const char* uri);
    const char* unmap(unsigned urid) const;

    struct Lilv;

private:

    std::unique_ptr<Lilv> lilv;
    // The property saveStateBytes found, for loadStateBytes to hand back.
    std::uint32_t lastStateKey_ = 0;
    std::uint32_t lastStateType_ = 0;
};

} // namespace render
