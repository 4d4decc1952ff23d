// The factory bank at full velocity over the keyboard with the oscillators
// meeting in many phase relations. They run freely, so the phases a note
// starts with are what the notes and programs before it left: a program that
// stays within full scale in a fresh instance may still clip after others.
// Every program, keys 24 to 96, velocity 127, each note held 0.8 s and
// released for 0.5 s, as a player auditions a bank:
//   - the whole bank stepped through in one instance, in four sessions over
//     every fourth key (starting at 24, 25, 26, 27);
//   - each program in an instance of its own after a first note of its own
//     held for a different time, over every third key.
// No sample may leave -1..+1 (program 0's fixed values excepted, as in the
// keyboard sweep).
//
// Those are some relations among many. The path from the sources to the
// output (mixer, filter, amplifier) is linear, so the output is the sum of
// what each source gives alone, and the loudest any phase relation can give
// is the sum of the sources' own peaks of one sign. So each note is also
// played with each source alone (oscillators 1 to 3 and the noise), and
// those sums must stay within full scale as well.

#include "KeyboardSweep.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace presets;

namespace {

constexpr double kRate = 48000.0;
constexpr double kHeldSeconds = 0.8;
constexpr double kReleaseSeconds = 0.5;
constexpr int kSteppedSessions = 4;
// Blocks the first note of a program's own session is held for: each leaves
// the oscillators in another relation.
constexpr int kLeadInBlocks[] = {3, 17, 40, 71, 113};
#if defined(KESTU_REDUCED_SWEEP)
// Sanitizer builds run the engine many times slower: the sources alone are
// played on every sixth key, at 48 kHz only.
constexpr int kBoundKeyStride = 6;
constexpr double kBoundRates[] = {48000.0};
#else
constexpr int kBoundKeyStride = 1;
constexpr double kBoundRates[] = {44100.0, 48000.0};
#endif
// Program 0's ceiling in the keyboard sweep (KeyboardPeakTest.cpp).
constexpr double kSlotZeroCeiling = 1.45;

PluginLibrary& library()
{
    static PluginLibrary loaded(KESTU_LIBRARY);
    return loaded;
}

struct Relation {
    bool stepped; // the bank in one instance, else each program after a lead-in note
    int index;    // the session's first key offset, or the lead-in's
};

void PrintTo(const Relation& r, std::ostream* out)
{
    if (r.stepped)
        *out << "the bank stepped through from key " << kLowestKey + r.index;
    else
        *out << "each program after a lead-in of " << kLeadInBlocks[r.index] << " blocks";
}

std::vector<Relation> relations()
{
    std::vector<Relation> all;
    for (int s = 0; s < kSteppedSessions; ++s)
        all.push_back({true, s});
    for (int i = 0; i < int(std::size(kLeadInBlocks)); ++i)
        all.push_back({false, i});
    return all;
}

std::string relationName(const ::testing::TestParamInfo<Relation>& info)
{
    return (info.param.stepped ? "SteppedFromKey" + std::to_string(kLowestKey + info.param.index)
                               : "LeadIn" + std::to_string(kLeadInBlocks[info.param.index]) + "Blocks");
}

std::vector<int> keysFrom(int first, int step)
{
    std::vector<int> keys;
    for (int key = first; key <= kHighestKey; key += step)
        keys.push_back(key);
    return keys;
}

struct ProgramWorst {
    Worst worst;
    std::string name;
};

void expectWithinFullScale(int slot, const ProgramWorst& p)
{
    EXPECT_LE(p.worst.peak, slot == 0 ? kSlotZeroCeiling : 1.0)
        << slot << " " << p.name << ": key " << p.worst.key << ", " << p.worst.seconds << " s after the note-on";
}

class PhaseRelationPeakTest : public ::testing::TestWithParam<Relation> {};

} // namespace

TEST_P(PhaseRelationPeakTest, EveryProgramStaysWithinFullScale)
{
    const Relation relation = GetParam();
    const long held = framesOf(kHeldSeconds, kRate), released = framesOf(kReleaseSeconds, kRate);
    std::vector<ProgramWorst> worst(kPrograms);
    if (relation.stepped) {
        PluginInstance instance(library(), kRate);
        for (int slot = 0; slot < kPrograms; ++slot) {
            instance.selectProgram(slot);
            worst[std::size_t(slot)].name = instance.programName();
            for (int key : keysFrom(kLowestKey + relation.index, kSteppedSessions))
                worst[std::size_t(slot)].worst.take(instance.play(key, 127, held, released), key, 127, kRate,
                                                    Situation::Stepped);
        }
    } else {
        const long leadIn = long(kLeadInBlocks[relation.index]) * PluginInstance::kBlock;
        for (int slot = 0; slot < kPrograms; ++slot) {
            PluginInstance instance(library(), kRate);
            instance.selectProgram(slot);
            worst[std::size_t(slot)].name = instance.programName();
            instance.play(60, 127, leadIn, released);
            for (int key : keysFrom(kLowestKey + relation.index % 3, 3))
                worst[std::size_t(slot)].worst.take(instance.play(key, 127, held, released), key, 127, kRate,
                                                    Situation::Fresh);
        }
    }
    for (int slot = 0; slot < kPrograms; ++slot) {
        expectWithinFullScale(slot, worst[std::size_t(slot)]);
    }
}

namespace {

// Oscillators 1 to 3 and the noise, by their on/off parameters.
constexpr int kSourceSwitches[] = {5, 11, 17, 28};

struct Peaks {
    double positive = 0, negative = 0;
};

Peaks peaksOf(const std::vector<float>& audio)
{
    Peaks p;
    for (float v : audio) {
        p.positive = std::max(p.positive, double(v));
        p.negative = std::max(p.negative, -double(v));
    }
    return p;
}

struct BoundShare {
    double rate;
    int part;
};
constexpr int kBoundParts = 4;

void PrintTo(const BoundShare& b, std::ostream* out) { *out << b.rate << " Hz, part " << b.part + 1; }

std::vector<BoundShare> boundShares()
{
    std::vector<BoundShare> all;
    for (double rate : kBoundRates)
        for (int part = 0; part < kBoundParts; ++part)
            all.push_back({rate, part});
    return all;
}

std::string boundName(const ::testing::TestParamInfo<BoundShare>& info)
{
    return std::to_string(int(info.param.rate)) + "Hz_part" + std::to_string(info.param.part);
}

class AnyPhaseRelationTest : public ::testing::TestWithParam<BoundShare> {};

} // namespace

// This share takes every kBoundParts-th program, every key, each note held
// 0.8 s or through its envelopes' peaks if they come later.
TEST_P(AnyPhaseRelationTest, NoProgramCanLeaveFullScale)
{
    const double rate = GetParam().rate;
    for (int slot = GetParam().part; slot < kPrograms; slot += kBoundParts) {
        if (slot == 0)
            continue; // its values are fixed; the keyboard sweep holds it to what it does
        std::string name;
        std::vector<int> sources;
        long held = 0, released = 0;
        {
            PluginInstance probe(library(), rate);
            probe.selectProgram(slot);
            name = probe.programName();
            const auto values = probe.programValues();
            for (int source : kSourceSwitches)
                if (values[std::size_t(source)] > 0.5f)
                    sources.push_back(source);
            // Long enough for a slow attack to reach its peak too.
            const NotePlan plan = regularPlan(values);
            held = framesOf(std::max(kHeldSeconds, plan.holdSeconds), rate);
            released = framesOf(std::max(kReleaseSeconds, plan.releaseSeconds), rate);
        }
        Worst worst;
        for (int key = kLowestKey; key <= kHighestKey; key += kBoundKeyStride) {
            Peaks sum;
            for (int source : sources) {
                PluginInstance instance(library(), rate);
                instance.selectProgram(slot);
                for (int other : sources)
                    if (other != source)
                        instance.setParameter(other, 0.0f);
                std::vector<float> audio;
                instance.play(key, 127, held, released, &audio);
                const Peaks alone = peaksOf(audio);
                sum.positive += alone.positive;
                sum.negative += alone.negative;
            }
            NotePeak bound;
            bound.peak = std::max(sum.positive, sum.negative);
            worst.take(bound, key, 127, rate, Situation::Fresh);
        }
        EXPECT_LE(worst.peak, 1.0) << slot << " " << name << ": key " << worst.key << ", the sum of "
                                   << sources.size() << " sources' peaks";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, AnyPhaseRelationTest, ::testing::ValuesIn(boundShares()), boundName);

INSTANTIATE_TEST_SUITE_P(Relations, PhaseRelationPeakTest, ::testing::ValuesIn(relations()), relationName);
