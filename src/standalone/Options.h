#pragma once

#include <string>
#include <vector>

namespace standalone {

// What the command line asks of the program.
struct Options {
    bool showWindow = true;
    bool autoconnect = false;
    bool help = false;
    bool version = false;
    // The state file; empty: the one in the per-user settings folder.
    std::string statePath;
    // JACK port names or patterns (as jack_get_ports matches them) to
    // connect the MIDI input from and the two outputs to.
    std::vector<std::string> midiSources;
    std::vector<std::string> audioDestinations;
    std::string clientName = "Kestu";
    // Scala files to play in, over the tuning the state brings.
    std::string scalePath;
    std::string keyboardMapPath;
};

// Reads argv; false with `error` set when it cannot be understood.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

const char* usageText();

} // namespace standalone
