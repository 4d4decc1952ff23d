#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standalone {

// What the status bar shows of the JACK link.
struct JackStatus {
    bool connected = false;
    std::uint32_t sampleRate = 0;
    std::uint32_t blockSize = 0;
    float load = 0.0f; // percent of the period JACK's cycle takes
    std::uint64_t xruns = 0;
};

// A port of another client one could connect, and whether it is.
struct PortChoice {
    std::string name;
    bool connected = false;
};

// The status bar's view of the link: what it reads and what its menus do.
// The program fills it from its JackLink; tests give it fixed answers.
struct LinkStatus {
    std::function<JackStatus()> status;
    std::function<std::vector<PortChoice>()> midiSources;
    std::function<std::vector<PortChoice>()> audioDestinations;
    std::function<void(const std::string&)> toggleMidiSource;
    std::function<void(const std::string&)> toggleAudioDestination;
};

} // namespace standalone
