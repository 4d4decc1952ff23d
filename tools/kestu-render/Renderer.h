#pragma once

// Plays a MIDI file through a plug-in into a WAV file, block by block, with
// each event at its exact frame within its block.

#include "CommandLine.h"

#include <cstdint>

namespace render {

struct RenderSummary {
    std::int64_t frames = 0;
    double audioSeconds = 0.0;
    double wallSeconds = 0.0; // time spent inside the plug-in's event and process calls
    double cpuSeconds = 0.0;  // the same calls' CPU time on the rendering thread
    double peak = 0.0;        // largest absolute sample written
};

// Throws MidiFileError, HostError, UsageError (options the plug-in cannot
// take) or WavError; a failed render leaves no output file behind.
RenderSummary renderToFile(const Options& options);

} // namespace render
