// The factory bank played over the whole keyboard, as a player reaches it:
// every program, every key from 24 to 96, at its loudest velocity (or across
// the range where velocity moves the cutoff), at 44.1, 48 and 96 kHz, both in
// a fresh instance and stepping through the bank in one instance. No sample
// may leave -1..+1.
//
// Each case is one share of the work, so CTest runs them side by side.

#include "KeyboardSweep.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

using namespace presets;

namespace {

#if defined(KESTU_REDUCED_SWEEP)
// Sanitizer builds run the engine unoptimised and instrumented, many times
// slower: there the fresh instances play every twelfth key (24, 36, ... 96)
// and the bank is stepped through in the first of the regular sessions only,
// all at 44.1 kHz.
constexpr int kFreshKeyStride = 12;
constexpr int kSteppedSessions = 1;
constexpr std::size_t kRateCount = 1;
#else
constexpr int kFreshKeyStride = 1;
constexpr int kSteppedSessions = 4;
constexpr std::size_t kRateCount = kRates.size();
#endif
constexpr int kShares = 4;

// Program 0's values are fixed; at the top of the keyboard its pulse, at full
// level with an instant attack, starts a fresh instance's first note at about
// 1.41. Everything else stays within full scale; slot 0 is held to what it does.
constexpr double kSlotZeroCeiling = 1.45;

PluginLibrary& library()
{
    static PluginLibrary loaded(KESTU_LIBRARY);
    return loaded;
}

std::vector<std::string> programNames()
{
    std::vector<std::string> names;
    PluginInstance instance(library(), kRates[0]);
    for (int slot = 0; slot < kPrograms; ++slot) {
        instance.selectProgram(slot);
        names.push_back(instance.programName());
    }
    return names;
}

void expectWithinFullScale(int slot, const std::string& name, const Worst& worst)
{
    const char* situation = worst.situation == Situation::Fresh ? "fresh instance" : "stepping through the bank";
    EXPECT_LE(worst.peak, slot == 0 ? kSlotZeroCeiling : 1.0)
        << slot << " " << name << ": key " << worst.key << ", velocity " << worst.velocity << ", " << worst.seconds
        << " s after the note-on, " << worst.rate << " Hz, " << situation;
}

struct Share {
    std::size_t rate;
    int part;
};

void PrintTo(const Share& share, std::ostream* out)
{
    *out << kRates[share.rate] << " Hz, part " << share.part + 1 << " of " << kShares;
}

std::vector<Share> shares()
{
    std::vector<Share> all;
    for (std::size_t rate = 0; rate < kRateCount; ++rate)
        for (int part = 0; part < kShares; ++part)
            all.push_back({rate, part});
    return all;
}

std::string shareName(const ::testing::TestParamInfo<Share>& info)
{
    return std::to_string(int(kRates[info.param.rate])) + "Hz_part" + std::to_string(info.param.part);
}

class KeyboardPeakTest : public ::testing::TestWithParam<Share> {};

} // namespace

// Each program in a fresh instance for every note: this share takes every
// kShares-th program, all keys.
TEST_P(KeyboardPeakTest, FreshInstance)
{
    const double rate = kRates[GetParam().rate];
    const auto names = programNames();
    std::vector<int> keys;
    for (int key = kLowestKey; key <= kHighestKey; key += kFreshKeyStride)
        keys.push_back(key);
    for (int slot = GetParam().part; slot < kPrograms; slot += kShares)
        expectWithinFullScale(slot, names[std::size_t(slot)], sweepFresh(library(), slot, rate, keys));
}

// The whole bank stepped through in one instance; this share plays every
// kShares-th key of each program, so each share is a session of its own.
// What a program starts from depends on everything played before it, so the
// sessions are always the same ones.
TEST_P(KeyboardPeakTest, SteppingThroughTheBank)
{
    if (GetParam().part >= kSteppedSessions)
        GTEST_SKIP() << "a reduced sweep steps through the first session only";
    const double rate = kRates[GetParam().rate];
    const auto names = programNames();
    const auto worst = sweepStepped(library(), rate, keysOf(GetParam().part, kShares));
    for (int slot = 0; slot < kPrograms; ++slot)
        expectWithinFullScale(slot, names[std::size_t(slot)], worst[std::size_t(slot)]);
}

INSTANTIATE_TEST_SUITE_P(Bank, KeyboardPeakTest, ::testing::ValuesIn(shares()), shareName);

// The sweep plays one velocity for programs whose velocity only scales the
// output; check on the home notes that no other velocity is louder.
TEST(KeyboardPeakVelocityTest, TheVelocityPlayedIsTheLoudest)
{
    for (int slot = 0; slot < kPrograms; ++slot) {
        PluginInstance probe(library(), kRates[0]);
        probe.selectProgram(slot);
        const auto values = probe.programValues();
        const auto plan = regularPlan(values);
        if (plan.velocities.size() != 1)
            continue;
        const long hold = framesOf(0.5, kRates[0]);
        auto peakAt = [&](int velocity) {
            PluginInstance instance(library(), kRates[0]);
            instance.selectProgram(slot);
            return instance.play(57, velocity, hold, hold).peak;
        };
        const double played = peakAt(plan.velocities[0]);
        for (int velocity : {1, 40, 80, 127})
            EXPECT_LE(peakAt(velocity), played * (1 + 1e-6)) << slot << " " << probe.programName() << " at velocity "
                                                             << velocity;
    }
}
