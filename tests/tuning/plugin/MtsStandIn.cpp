// A stand-in for an MTS-ESP master's shared library, playing the master for
// the tests: the client functions a master's library exports, over a table
// the test fills through the stand-in's own controls. Built broken, it lacks
// the tuning table, as a library of another version might.

#include <cmath>
#include <cstring>

namespace {

double frequencies[128];
bool filtered[128];
bool master = true;
int clients = 0;
char scaleName[64] = "Stand-in scale";

struct Initialised {
    Initialised()
    {
        for (int note = 0; note < 128; ++note)
            frequencies[note] = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    }
} initialised;

} // namespace

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED void MTS_RegisterClient() { ++clients; }
EXPORTED void MTS_DeregisterClient() { --clients; }
EXPORTED bool MTS_HasMaster() { return master; }
EXPORTED bool MTS_ShouldFilterNote(char note, char) { return filtered[note & 127]; }
#ifndef MTS_STANDIN_BROKEN
EXPORTED const double* MTS_GetTuningTable() { return frequencies; }
#endif
EXPORTED const char* MTS_GetScaleName() { return scaleName; }

// The test's side.
EXPORTED void standin_set_master(bool present) { master = present; }
EXPORTED void standin_set_frequency(int note, double hz) { frequencies[note & 127] = hz; }
EXPORTED void standin_set_filtered(int note, bool filter) { filtered[note & 127] = filter; }
EXPORTED void standin_set_scale_name(const char* name) { std::strncpy(scaleName, name, sizeof scaleName - 1); }
EXPORTED int standin_clients() { return clients; }
