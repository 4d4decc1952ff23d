// Tunings as a listener with an analyser hears them: kestu-render hands each
// face its state with a Scala scale (and map) in it, as a host restores a
// session, and plays one sustained single-oscillator note on every key from
// 24 to 96. The four faces render the same samples, and every key sounds at
// the frequency its scale gives it, or not at all where its map says so.

#include "RenderRun.h"
#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kFirstKey = 24;
constexpr int kLastKey = 96;
constexpr int kTicksPerQuarter = 480; // 0.5 s a quarter at the default tempo
constexpr int kNoteTicks = 1632;      // 1.7 s from one note-on to the next
constexpr int kHeldTicks = 1600;
constexpr std::size_t kSettle = std::size_t(0.15 * kRate);
constexpr std::size_t kWindow = std::size_t(1) << 16;

const char* const kFaces[] = {KESTU_VST2_PATH, KESTU_CLAP_PATH, KESTU_VST3_PATH, KESTU_LV2_PATH};

std::string file(const char* name) { return std::string(TUNING_FILES) + "/" + name; }

// One note a key, each released just before the next starts.
midibytes::Bytes everyKey()
{
    using namespace midibytes;
    Bytes events;
    for (int key = kFirstKey; key <= kLastKey; ++key) {
        append(events, at(key == kFirstKey ? 0 : kNoteTicks - kHeldTicks, {0x90, std::uint8_t(key), 100}));
        append(events, at(kHeldTicks, {0x80, std::uint8_t(key), 0}));
    }
    Bytes out = header(0, 1, kTicksPerQuarter);
    append(out, track(events));
    return out;
}

// Oscillator 1 alone, a saw, no modulation, full sustain, the shortest
// release: the pitch is all there is to hear. The filter stays as the
// program has it (its fundamental passes).
std::vector<std::string> plainVoice()
{
    return {"--param", "0=0",  "--param", "2=0.5", "--param", "3=0.5", "--param", "5=1",  "--param", "11=0",
            "--param", "17=0", "--param", "28=0",  "--param", "24=0",  "--param", "32=0.5", "--param", "37=0",
            "--param", "39=1", "--param", "40=0",  "--param", "46=0",  "--param", "54=0"};
}

struct Tuned {
    const char* name;
    std::vector<std::string> files;
    // The frequency a key should sound at, or none for a key that plays nothing.
    std::function<std::optional<double>(int)> expected;
};

// The synth's own A (key 69 at 6900 cents above 8.175 Hz) is the reference
// without a map.
const double kSynthA = 8.175 * std::pow(2.0, 6900.0 / 1200.0);

std::optional<double> nineteenEqual(int key) { return kSynthA * std::pow(2.0, (key - 69) / 19.0); }

// Just major on the white keys from middle C, 432 Hz on key 67 (3/2 above C).
std::optional<double> justAt432(int key)
{
    const int degreeOfStep[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    const double ratio[7] = {1.0, 9.0 / 8.0, 5.0 / 4.0, 4.0 / 3.0, 3.0 / 2.0, 5.0 / 3.0, 15.0 / 8.0};
    const int steps = key - 60;
    const int octave = (steps >= 0 ? steps : steps - 11) / 12;
    const int degree = degreeOfStep[steps - 12 * octave];
    if (degree < 0)
        return std::nullopt;
    return 432.0 / 1.5 * ratio[degree] * std::pow(2.0, octave);
}

// A major pentatonic in cents, seven keys a period with two silent, keys 36 to 84.
std::optional<double> pentatonicWithGaps(int key)
{
    if (key < 36 || key > 84)
        return std::nullopt;
    const int degreeOfStep[7] = {0, 1, -1, 2, 3, -1, 4};
    const double cents[5] = {0.0, 200.0, 400.0, 700.0, 900.0};
    const int steps = key - 60;
    const int period = (steps >= 0 ? steps : steps - 6) / 7;
    const int degree = degreeOfStep[steps - 7 * period];
    if (degree < 0)
        return std::nullopt;
    return 261.6255653 * std::pow(2.0, (cents[degree] + 1200.0 * period) / 1200.0);
}

std::optional<double> equalTemperament(int key) { return 8.175 * std::pow(2.0, key / 12.0); }

renderrun::Wav renderThrough(const renderrun::Scratch& scratch, const char* face, const std::string& midi,
                             const std::vector<std::string>& tuning, const std::string& out)
{
    std::vector<std::string> args = {face, midi, "-o", scratch.path(out), "--tail", "0.1", "-q"};
    args.insert(args.end(), tuning.begin(), tuning.end());
    const std::vector<std::string> voice = plainVoice();
    args.insert(args.end(), voice.begin(), voice.end());
    const renderrun::Result r = renderrun::run(scratch, args);
    EXPECT_EQ(r.code, 0) << face << ": " << r.err;
    return renderrun::readWav(scratch.path(out));
}

class TuningAcrossFaces : public testing::TestWithParam<Tuned> {};

} // namespace

TEST_P(TuningAcrossFaces, EveryKeySoundsAtItsScalesFrequencyInEveryFace)
{
    const Tuned& tuned = GetParam();
    renderrun::Scratch scratch;
    const std::string midi = scratch.write("keys.mid", everyKey());
    std::vector<std::string> tuning;
    for (std::size_t i = 0; i + 1 < tuned.files.size(); i += 2) {
        tuning.push_back(tuned.files[i]);
        tuning.push_back(file(tuned.files[i + 1].c_str()));
    }

    const renderrun::Wav vst2 = renderThrough(scratch, kFaces[0], midi, tuning, "vst2.wav");
    ASSERT_EQ(vst2.sampleRate, kRate);
    for (const char* face : {kFaces[1], kFaces[2], kFaces[3]}) {
        const renderrun::Wav other = renderThrough(scratch, face, midi, tuning, "face.wav");
        EXPECT_TRUE(other.left == vst2.left && other.right == vst2.right) << face << " sounds unlike the VST 2.x face";
    }

    const std::size_t noteFrames = std::size_t(kNoteTicks) * kRate / (2 * kTicksPerQuarter);
    double worst = 0.0;
    for (int key = kFirstKey; key <= kLastKey; ++key) {
        SCOPED_TRACE("key " + std::to_string(key));
        const std::size_t begin = std::size_t(key - kFirstKey) * noteFrames + kSettle;
        ASSERT_LE(begin + kWindow, vst2.left.size());
        const std::optional<double> hz = tuned.expected(key);
        if (!hz) {
            EXPECT_LT(analysis::rms(vst2.left, begin, begin + kWindow), 1e-4) << "a key left out plays nothing";
            continue;
        }
        const double measured = analysis::preciseFrequency(vst2.left, begin, kWindow, kRate);
        const double cents = analysis::centsBetween(measured, *hz);
        worst = std::max(worst, std::abs(cents));
        EXPECT_NEAR(cents, 0.0, 0.05) << "measured " << measured << " Hz for " << *hz << " Hz";
    }
    RecordProperty("worst_cents", std::to_string(worst));
    std::printf("%s: worst deviation %.4f cents over keys %d-%d\n", tuned.name, worst, kFirstKey, kLastKey);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, TuningAcrossFaces,
    testing::Values(Tuned{"TwelveEqualWithoutATuning", {}, equalTemperament},
                    Tuned{"NineteenEqual", {"--scl", "edo19.scl"}, nineteenEqual},
                    Tuned{"JustWithA432Map", {"--scl", "just5.scl", "--kbm", "just5-432.kbm"}, justAt432},
                    Tuned{"PentatonicWithUnmappedKeys", {"--scl", "pentatonic.scl", "--kbm", "pentatonic-gaps.kbm"},
                          pentatonicWithGaps}),
    [](const testing::TestParamInfo<Tuned>& info) { return std::string(info.param.name); });

// A file kestu-render refuses stops the render before it starts: the usage
// exit code, the file, the line and the fault, and no WAV file.
TEST(TuningFilesOnTheCommandLine, ARefusedFileIsNamedWithItsLineAndFault)
{
    renderrun::Scratch scratch;
    const std::string midi = scratch.write("keys.mid", everyKey());
    const std::string scale = scratch.path("short.scl");
    std::ofstream(scale) << "! short\nshort\n3\n100.0\n200.0\n";
    const std::string map = scratch.path("bad.kbm");
    std::ofstream(map) << "12\n0\n127\n60\n69\n-440.0\n12\n";
    const std::string wide = scratch.path("wide.kbm");
    std::ofstream(wide) << "0\n0\n127\n60\n69\n440.0\n13\n";
    const struct {
        std::vector<std::string> files;
        std::string message;
    } cases[] = {
        {{"--scl", scale}, scale + ": line 3: the scale has 2 of its 3 notes"},
        {{"--scl", file("just5.scl"), "--kbm", map}, map + ": line 6: \"-440.0\" is not a frequency in Hz"},
        {{"--kbm", wide}, wide + ": line 7: the octave degree 13 is beyond the scale's 12 notes"},
        {{"--scl", scratch.path("missing.scl")}, "--scl: cannot read " + scratch.path("missing.scl")},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {KESTU_VST2_PATH, midi, "-o", scratch.path("out.wav"), "-q"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        const renderrun::Result r = renderrun::run(scratch, args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(scratch.path("out.wav")));
    }
}
