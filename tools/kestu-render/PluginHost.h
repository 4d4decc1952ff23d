#pragma once

// What the renderer needs of a plug-in, whatever its format: programs,
// parameters, MIDI events for the next block, blocks of audio. Each format
// has one backend behind this interface; openPlugin picks it by file name.

#include "vst2/Vst2Abi.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {

// Any refusal by a plug-in's library or the plug-in itself, as one line.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PluginHost {
public:
    virtual ~PluginHost() = default;

    virtual int numPrograms() const = 0;
    virtual int numParams() const = 0;
    virtual int numOutputs() const = 0;

    virtual void setProgram(int program) = 0;
    virtual void setParameter(int index, float value) = 0;
    // A parameter's value from `frame` of the next block on, where the
    // format carries parameters at their frames; false where it does not
    // (the caller then splits the block there).
    virtual bool setParameterAt(int /*frame*/, int /*index*/, float /*value*/) { return false; }

    // The plug-in's own state as a host saves it with a session (the VST 2.x
    // chunk, the CLAP or VST 3 state stream, the LV2 state's one chunk
    // property), and handing such bytes back. Both throw HostError when the
    // plug-in refuses.
    virtual std::vector<std::uint8_t> saveStateBytes() { throw HostError("this format keeps no state here"); }
    virtual void loadStateBytes(const std::vector<std::uint8_t>&) { throw HostError("this format keeps no state here"); }

    // Activates processing; stop() undoes it.
    virtual void start() = 0;
    virtual void stop() = 0;

    // Some plug-ins carry out deferred work (program changes) on idle calls.
    virtual void idle() = 0;

    // The MIDI of the next block, with frame offsets inside it. The events
    // stay valid until process() returns.
    virtual void processEvents(vst::VstEvents* events) = 0;

    // Renders `frames` (at most the block size) into the plug-in's outputs.
    virtual void process(int frames) = 0;
    virtual const float* output(int channel) const = 0;
};

// Loads the plug-in at `path`: a VST 2.x library unless its name says
// another format. Throws HostError when it cannot.
std::unique_ptr<PluginHost> openPlugin(const std::string& path, double sampleRate, int blockSize);

} // namespace render
