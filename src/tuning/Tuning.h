#pragma once

#include "tuning/KeyPitches.h"
#include "tuning/LatestValue.h"
#include "tuning/MtsClient.h"
#include "tuning/ReadError.h"
#include "tuning/TuningState.h"

#include <mutex>
#include <string>

// The synth's tuning: which pitch each key plays, from equal temperament, a
// Scala scale and map, or an MTS-ESP master. The user interface (and the
// host's state) change it; the audio thread asks it at note-on, through a
// lock-free hand-off taken at the start of each block. Equal temperament
// answers key x 100, exactly what the synth plays without a tuning.
class Tuning {
public:
    Tuning();

    // Off the audio thread. Each is all or nothing: a refused file leaves
    // the tuning as it was and says why.
    bool loadScale(const std::string& text, ReadError& error);
    bool loadMap(const std::string& text, ReadError& error);
    void reset();
    void followMts(bool whileHeld);
    bool restore(const TuningState& state, ReadError& error);
    // Whether restore would take the state, without taking it.
    static bool check(const TuningState& state, ReadError& error);
    TuningState state() const;
    // "12-TET", the scale's description, or "MTS-ESP: " and the master's scale.
    std::string name() const;
    bool mtsConnected() const { return mts.connected(); }

    // The audio thread's side.
    void beginBlock() { published.take(); }
    float pitchOf(int key, int channel) const;
    bool plays(int key, int channel) const;
    // Whether held notes follow the master's changes while they sound.
    bool followsWhileHeld() const { return published.current().followMts && published.current().followWhileHeld; }

private:
    struct Published {
        KeyPitches pitches = KeyPitches::equalTemperament();
        bool followMts = false;
        bool followWhileHeld = false;
    };

    static bool prepare(const TuningState& state, Published& result, ReadError& error);
    void take(const TuningState& state, const Published& result);

    MtsClient mts;
    mutable std::mutex writer; // between the threads that change the tuning
    TuningState chosen;
    std::string scaleName = "12-TET";
    LatestValue<Published> published{Published{}};
};
