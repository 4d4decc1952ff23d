#pragma once

// Loads a CLAP plug-in (.clap) and drives it as a host does: entry, factory,
// the first plug-in it offers, activate, process blocks with the MIDI as
// CLAP MIDI events, deactivate, destroy. Its main thread is the renderer's
// thread: the plug-in's timers and main-thread callbacks run on idle().

#include "PluginHost.h"
#include "SharedLibrary.h"

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/host.h>
#include <clap/plugin.h>

#include <cstdint>
#include <string>
#include <vector>

namespace render {

class ClapHost : public PluginHost {
public:
    ClapHost(const std::string& path, double sampleRate, int blockSize);
    ~ClapHost() override;
    ClapHost(const ClapHost&) = delete;
    ClapHost& operator=(const ClapHost&) = delete;

    // CLAP has no programs of its own: they are reached by MIDI program
    // change, which numbers 128.
    int numPrograms() const override { return 128; }
    int numParams() const override { return static_cast<int>(parameterIds_.size()); }
    int numOutputs() const override { return static_cast<int>(outputs_.size()); }

    void setProgram(int program) override;
    // value 0..1 spans the parameter's range (whole steps for a stepped one).
    void setParameter(int index, float value) override;
    bool setParameterAt(int frame, int index, float value) override;

    void start() override;
    void stop() override;
    void idle() override;

    void processEvents(vst::VstEvents* events) override;
    void process(int frames) override;
    const float* output(int channel) const override { return outputs_[std::size_t(channel)].data(); }
    std::vector<std::uint8_t> saveStateBytes() override;
    void loadStateBytes(const std::vector<std::uint8_t>& bytes) override;

    // What the plug-in asked of its host.
    struct Requests {
        bool callback = false;
        std::vector<clap_id> timers;
    };

private:
    // Hands events that need no block (parameters, program changes) over
    // through the parameters' flush.
    void flush();
    clap_event_param_value_t changeOf(int index, float value, std::uint32_t frame) const;
    void release();

    SharedLibrary library_;
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    clap_host_t host_{};
    Requests requests_;
    double sampleRate_;
    int blockSize_;
    bool active_ = false;
    bool processing_ = false;
    std::int64_t steadyTime_ = 0;

    std::vector<clap_id> parameterIds_;
    std::vector<clap_param_info_t> parameterInfo_;
    std::vector<clap_event_midi_t> midi_;
    std::vector<clap_event_param_value_t> pendingParameters_;
    std::vector<clap_event_param_value_t> timedParameters_;
    std::vector<clap_event_midi_t> pendingPrograms_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> outputPointers_;
};

} // namespace render
