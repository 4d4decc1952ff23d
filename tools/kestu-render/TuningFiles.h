#pragma once

// --scl and --kbm: the plug-in is given the tuning the way a host gives it a
// session, in its own state. The files are checked first, so a bad one is
// refused with its line and fault before any audio is rendered.

#include "PluginHost.h"

#include <string>

namespace render {

// Reads the state the plug-in holds, puts the scale and map (either may be
// empty: twelve equal semitones, the standard map) into it, and hands it
// back. UsageError for a file that cannot be read or is refused; HostError
// when the plug-in's state is not one that carries a tuning.
void applyTuningFiles(PluginHost& plugin, const std::string& scalePath, const std::string& mapPath);

} // namespace render
