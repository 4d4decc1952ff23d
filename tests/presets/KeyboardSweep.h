#pragma once

// Plays factory programs over the whole keyboard and keeps each one's worst
// peak, in the two ways a player reaches a program: in a fresh instance, or by
// stepping through the bank in one instance that has played notes before (the
// oscillator phases and integrators, the free-running LFOs and the noise carry
// over from program to program and from note to note).

#include "PluginInstance.h"

#include <array>
#include <cmath>
#include <vector>

namespace presets {

constexpr int kPrograms = 64;
constexpr int kLowestKey = 24;
constexpr int kHighestKey = 96;
constexpr std::array<double, 3> kRates{44100.0, 48000.0, 96000.0};

enum class Situation { Fresh, Stepped };

// The times of the parameter curves, in seconds.
inline double attackSeconds(float v) { return 0.001 * std::pow(4999.0, double(v)); }
inline double decaySeconds(float v) { return 0.005 * std::pow(799.0, double(v)); }
inline double releaseSeconds(float v) { return 0.005 * std::pow(599.0, double(v)); }
inline double lfoHz(float v) { return 0.01 * std::pow(2000.0, double(v)); }

// How a program is played so that its loudest moment is heard: held through
// both envelopes' attacks and the decay that follows them (where a resonant
// filter sweeps across the harmonics), and through a full cycle of any LFO
// that moves its pulse width, pitch or filter; then released.
struct NotePlan {
    double holdSeconds = 0;
    double releaseSeconds = 0;
    std::vector<int> velocities;
};

// Velocity reaches the sound in two places only: the output gain, which
// holds no state and is monotonic in the velocity (rising, or falling when
// "Velocity Depth" is below its middle), and the cutoff through "Velocity
// Cutoff". With the cutoff path neutral, every velocity plays the same
// samples scaled by its gain, so the loudest velocity stands for all of them;
// a program that moves the cutoff by velocity is played across the range.
inline std::vector<int> velocitiesFor(const std::array<float, 62>& values)
{
    if (values[59] != 0.5f) {
        std::vector<int> all{1};
        for (int v = 16; v < 127; v += 16)
            all.push_back(v);
        all.push_back(127);
        return all;
    }
    const bool softIsLouder = values[58] > 0.0f && values[61] < 0.5f;
    return {softIsLouder ? 1 : 127};
}

// `decades` is how far the slower envelope decays while the note is held:
// the peak of a resonant sweep falls within the first decade, the rest is
// margin. `lfoCycles` of the slowest LFO in use are held on top.
inline NotePlan planFor(const std::array<float, 62>& values, double decades = 1.0, double lfoCycles = 1.0,
                        double longestHold = 12.0)
{
    NotePlan plan;
    const double attacks = 0.9 * std::max(attackSeconds(values[37]), attackSeconds(values[33]));
    const double decays = std::max(decaySeconds(values[38]), decaySeconds(values[34]));
    double slowestLfo = 0;
    const bool lfo1Used = values[21] > 0 || values[22] > 0 || values[23] > 0 || values[24] > 0 || values[25] > 0 ||
                          values[26] > 0;
    if (lfo1Used)
        slowestLfo = std::max(slowestLfo, 1.0 / lfoHz(values[20]));
    if (values[44] > 0)
        slowestLfo = std::max(slowestLfo, 1.0 / lfoHz(values[43]));
    plan.holdSeconds = std::min(longestHold, std::max(0.2, attacks + decades * decays + lfoCycles * slowestLfo));
    // Down by 20 dB at the end of one release time; a filter envelope that
    // releases more slowly than the amplifier moves the cutoff for longer.
    plan.releaseSeconds = std::max(0.05, std::max(releaseSeconds(values[40]), releaseSeconds(values[36])));
    plan.velocities = velocitiesFor(values);
    return plan;
}

using PlanFor = NotePlan (*)(const std::array<float, 62>&);

// What the presets test plays: half a cycle of the slowest LFO on top of the
// envelopes (a fresh instance starts every note at the same LFO phase; one
// stepping through the bank starts each at another).
inline NotePlan regularPlan(const std::array<float, 62>& values) { return planFor(values, 1.0, 0.5); }

struct Worst {
    double peak = 0;
    int key = 0;
    int velocity = 0;
    double seconds = 0; // from the note-on
    double rate = 0;
    Situation situation = Situation::Fresh;

    void take(const NotePeak& p, int k, int vel, double r, Situation s)
    {
        if (p.peak > peak) {
            peak = p.peak;
            key = k;
            velocity = vel;
            seconds = double(p.frame) / r;
            rate = r;
            situation = s;
        }
    }
    void take(const Worst& other)
    {
        if (other.peak > peak)
            *this = other;
    }
};

inline long framesOf(double seconds, double rate) { return long(std::lround(seconds * rate)); }

// The keys of one share of the keyboard: every `shares`-th key from
// kLowestKey + share, so each share spans the whole range.
inline std::vector<int> keysOf(int share, int shares)
{
    std::vector<int> keys;
    for (int key = kLowestKey + share; key <= kHighestKey; key += shares)
        keys.push_back(key);
    return keys;
}

// One program, each key and velocity played in an instance of its own.
inline Worst sweepFresh(PluginLibrary& library, int slot, double rate, const std::vector<int>& keys,
                        PlanFor plan = regularPlan)
{
    Worst worst;
    NotePlan notes;
    {
        PluginInstance probe(library, rate);
        probe.selectProgram(slot);
        notes = plan(probe.programValues());
    }
    for (int key : keys)
        for (int velocity : notes.velocities) {
            PluginInstance instance(library, rate);
            instance.selectProgram(slot);
            const auto p = instance.play(key, velocity, framesOf(notes.holdSeconds, rate),
                                         framesOf(notes.releaseSeconds, rate));
            worst.take(p, key, velocity, rate, Situation::Fresh);
        }
    return worst;
}

// The whole bank stepped through in one instance, from program 0 to 63,
// playing the given keys at each program's velocities, one after another,
// each note released before the next. Gives the worst peak of each program.
inline std::vector<Worst> sweepStepped(PluginLibrary& library, double rate, const std::vector<int>& keys,
                                       PlanFor plan = regularPlan)
{
    std::vector<Worst> worst(kPrograms);
    PluginInstance instance(library, rate);
    for (int slot = 0; slot < kPrograms; ++slot) {
        instance.selectProgram(slot);
        const NotePlan notes = plan(instance.programValues());
        for (int key : keys)
            for (int velocity : notes.velocities) {
                const auto p = instance.play(key, velocity, framesOf(notes.holdSeconds, rate),
                                             framesOf(notes.releaseSeconds, rate));
                worst[std::size_t(slot)].take(p, key, velocity, rate, Situation::Stepped);
            }
    }
    return worst;
}

} // namespace presets
