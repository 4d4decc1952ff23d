#pragma once

#include "programs/ParameterTable.h"

#include <clap/ext/params.h>

// How the synth's parameters look to a CLAP host: switches, menus and
// semitone fields as whole steps (a toggle 0..1, menu entries 0..n-1,
// semitones -24..24), everything else the synth's own 0..1 value. The only
// place that reads the parameter table for CLAP.
namespace clapparams {

constexpr unsigned count = parameters::count;

bool describe(unsigned index, clap_param_info_t& info);

// False for the read-only format marker and unknown ids.
bool writable(unsigned index);

// The host's value for a synth value, and back; plain values outside the
// range are taken as its nearest end.
double toPlain(unsigned index, float value);
float fromPlain(unsigned index, double plain);

// The plug-in's display and label of a plain value ("440.00 Hz"); a
// parameter without a display of its own shows its plain value.
bool toText(unsigned index, double plain, char* text, unsigned size);
bool fromText(unsigned index, const char* text, double& plain);

} // namespace clapparams
