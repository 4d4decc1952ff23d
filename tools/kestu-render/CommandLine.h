#pragma once

// The command line of kestu-render: positional plug-in and MIDI file, the
// output file and the rendering options, each checked for range.

#include "WavWriter.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ParameterSetting {
    int index = 0;
    float value = 0.0f;
};

struct Options {
    std::string pluginPath;
    std::string midiPath;
    std::string outputPath;
    std::optional<int> program;
    std::vector<ParameterSetting> parameters; // applied in the order given
    // A Scala scale and keyboard map, handed to the plug-in in its state.
    std::string scalePath;
    std::string mapPath;
    int sampleRate = 44100;
    int blockSize = 512;
    double tailSeconds = 2.0;
    SampleFormat format = SampleFormat::Float32;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

Options parseCommandLine(int argc, const char* const* argv);

extern const char* const kUsage;

} // namespace render
