// kestu-render end to end: the real binary drives the sine fixture plug-in and
// the WAV files it writes are measured for timing, pitch and level.

#include "MidiBytes.h"
#include "RenderRun.h"
#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace midibytes;
using namespace renderrun;

namespace {

// 441 ticks per quarter at 10 ms per quarter: one tick is one frame at 44100 Hz.
constexpr int kDivision = 441;
constexpr std::uint32_t kMicrosPerQuarter = 10000;

// Keys are MIDI note numbers. The list must be in time order without overlaps, since notesFile
// subtracts neighbouring times as unsigned numbers and onset searches begin at the previous note's
// end.
struct Note {
    int key;
    std::uint32_t on, off; // ticks
};
// Onsets that fall mid-block for every block size tested.
const Note kNotes[] = {{69, 1000, 9000}, {72, 12001, 30000}, {76, 40017, 60000}};

// Puts extra events, such as a program change, after the tempo and before the first note. They
// should have delta 0: now starts at 0 and does not count them, so a delay would shift every note.
Bytes notesFile(std::initializer_list<Bytes> before = {})
{
    Bytes events = tempo(0, kMicrosPerQuarter);
    for (const Bytes& b : before)
        append(events, b);
    std::uint32_t now = 0;
    for (const Note& n : kNotes) {
        // Event times are gaps from the previous event: the second note starts 12001 - 9000 = 3001
        // ticks after the first ends.
        append(events, at(n.on - now, {0x90, std::uint8_t(n.key), 100}));
        append(events, at(n.off - n.on, {0x80, std::uint8_t(n.key), 0}));
        now = n.off;
    }
    return concat({header(1, 2, kDivision), track(tempo(0, kMicrosPerQuarter)), track(events)});
}

// Twelve equal steps to the octave from key 69 at 440 Hz; key 72 gives 523.25 Hz.
double hz(int key) { return 440.0 * std::exp2((key - 69) / 12.0); }

} // namespace

// The same file goes through several block sizes, and every note edge must land on the same frame,
// so events have to take effect inside a block and not just at its start.
TEST(Render, NotesStartAndStopOnTheirExactFramesAtAnyBlockSize)
{
    Scratch s;
    const std::string mid = s.write("notes.mid", notesFile());
    for (const char* block : {"512", "64", "1", "1000", "4096"}) {
        SCOPED_TRACE(std::string("block ") + block);
        const auto r = run(s, {fixture("sine_fixture"), mid, "-o", s.path("out.wav"), "--block", block, "--tail",
                               "0.5", "--quiet"});
        ASSERT_EQ(r.code, 0) << r.err;
        const Wav w = readWav(s.path("out.wav"));
        // The last note-off and end-of-track are at frame 60000; half a second of tail adds 22050.
        ASSERT_EQ(w.left.size(), 60000u + 22050u);
        EXPECT_EQ(w.left, w.right);
        long from = 0;
        for (std::size_t i = 0; i < std::size(kNotes); ++i) {
            const Note& n = kNotes[i];
            // The fixture starts each note at full amplitude, on the frame of its note-on.
            EXPECT_EQ(onsetAfter(w.left, from), long(n.on)) << "key " << n.key;
            EXPECT_FLOAT_EQ(w.left[n.on], 0.5f);
            // A sine of amplitude 0.5 has an RMS near 0.35, and 100 frames hold about one cycle at
            // 440 Hz, so 0.2 leaves room for a partial cycle.
            EXPECT_GT(analysis::rms(w.left, n.off - 100, n.off), 0.2) << "silent before note-off";
            const std::size_t next = i + 1 < std::size(kNotes) ? kNotes[i + 1].on : w.left.size();
            EXPECT_EQ(analysis::peak(w.left, n.off, next), 0.0) << "sound after note-off";
            // The next search starts where this note ended, or it would find this note again.
            from = long(n.off);
        }
    }
}

TEST(Render, PitchIsRightAtEverySampleRate)
{
    Scratch s;
    const std::string mid = s.write("notes.mid", notesFile());
    for (int rate : {44100, 48000, 96000, 22050}) {
        SCOPED_TRACE(rate);
        const auto r =
            run(s, {fixture("sine_fixture"), mid, "-o", s.path("out.wav"), "--rate", std::to_string(rate), "--quiet"});
        ASSERT_EQ(r.code, 0) << r.err;
        const Wav w = readWav(s.path("out.wav"));
        ASSERT_EQ(w.sampleRate, rate);
        for (const Note& n : kNotes) {
            // Ticks equal frames only at 44100 Hz, so they become seconds first and then frames at
            // the tested rate.
            const double onSeconds = n.on / 44100.0, offSeconds = n.off / 44100.0;
            // Centres a 4096-frame window on the note. At 22050 Hz the first note runs from 500 to
            // 4500 and the window from 452 to 4548, just past both ends; below about 18.1 kHz the
            // unsigned subtraction would wrap.
            const auto middle = std::size_t((onSeconds + offSeconds) / 2 * rate) - 2048;
            EXPECT_NEAR(analysis::dominantFrequency(w.left, middle, 4096, rate), hz(n.key), 0.2) << "key " << n.key;
        }
    }
}

TEST(Render, ProgramsAndParametersReachThePlugin)
{
    Scratch s;
    const std::string plain = s.write("plain.mid", notesFile());
    // A MIDI program change before the notes; the fixture applies it on an idle call.
    const std::string changes = s.write("change.mid", notesFile({at(0, {0xC0, 1})}));
    struct Case {
        const char* name;
        std::string midi;
        std::vector<std::string> options;
        double octave, level;
    };
    // The peak is half the parameter's value, so 0.5 gives 0.25. Were the first of two values
    // kept, 0.1 would give 0.05 instead of 0.125. Both --param=0=0.1 and the two-word form must be
    // accepted.
    const Case cases[] = {
        {"defaults", plain, {}, 1.0, 0.5},
        {"parameter", plain, {"--param", "0=0.5"}, 1.0, 0.25},
        {"parameter given twice, last wins", plain, {"--param=0=0.1", "--param", "0=0.25"}, 1.0, 0.125},
        {"program", plain, {"--program", "1"}, 2.0, 0.5},
        {"MIDI program change", changes, {}, 2.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {fixture("sine_fixture"), c.midi, "-o", s.path("out.wav"), "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = run(s, args);
        ASSERT_EQ(r.code, 0) << r.err;
        const Wav w = readWav(s.path("out.wav"));
        // Frames 3000 to 7096 lie inside the first note, which sounds from 1000 to 9000.
        EXPECT_NEAR(analysis::dominantFrequency(w.left, 3000, 4096, 44100), 440.0 * c.octave, 0.2);
        EXPECT_NEAR(analysis::peak(w.left), c.level, 1e-6);
    }
}

TEST(Render, MonoPluginExportingOnlyMainWithoutReplacingIsDuplicatedToStereo)
{
    Scratch s;
    const std::string mid = s.write("notes.mid", notesFile());
    const auto r = run(s, {fixture("sine_fixture_mono_main"), mid, "-o", s.path("out.wav"), "--block", "300"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Wav w = readWav(s.path("out.wav"));
    ASSERT_EQ(w.channels, 2);
    EXPECT_EQ(w.left, w.right);
    // Accumulating process on cleared buffers: no sound carried over between blocks.
    EXPECT_EQ(onsetAfter(w.left, 0), long(kNotes[0].on));
    // Old samples left in a buffer would be added to, lifting the peak over 0.5 or filling the gap
    // between the first two notes.
    EXPECT_NEAR(analysis::peak(w.left), 0.5, 1e-6);
    EXPECT_EQ(analysis::peak(w.left, kNotes[0].off, kNotes[1].on), 0.0);
}

TEST(Render, WritesTheRequestedSampleFormat)
{
    Scratch s;
    const std::string mid = s.write("notes.mid", notesFile());
    struct Case {
        const char* bits;
        int subtype;
        double tolerance;
    };
    // The integer formats may be off by one step, 1/32768 for 16 bits; float and 32-bit files are
    // compared at about float precision, since readWav returns floats. Without --bits the default
    // is float.
    const Case cases[] = {{nullptr, SF_FORMAT_FLOAT, 1e-7},
                          {"16", SF_FORMAT_PCM_16, 1.0 / 32768},
                          {"24", SF_FORMAT_PCM_24, 1.0 / 8388608},
                          {"32", SF_FORMAT_PCM_32, 1e-7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits ? c.bits : "default");
        std::vector<std::string> args = {fixture("sine_fixture"), mid, "-o", s.path("out.wav"), "--quiet"};
        if (c.bits != nullptr)
            args.insert(args.end(), {"--bits", c.bits});
        ASSERT_EQ(run(s, args).code, 0);
        const Wav w = readWav(s.path("out.wav"));
        EXPECT_EQ(w.format, SF_FORMAT_WAV | c.subtype);
        EXPECT_NEAR(analysis::peak(w.left), 0.5, c.tolerance);
    }
}

TEST(Render, ReportsASummaryUnlessQuiet)
{
    Scratch s;
    const std::string mid = s.write("notes.mid", notesFile());
    const auto loud = run(s, {fixture("sine_fixture"), mid, "-o", s.path("out.wav"), "--tail", "1"});
    ASSERT_EQ(loud.code, 0) << loud.err;
    EXPECT_NE(loud.out.find("rendered 2.361 s"), std::string::npos) << loud.out;
    EXPECT_NE(loud.out.find("real-time factor"), std::string::npos) << loud.out;
    EXPECT_NE(loud.out.find("peak 0.5000 (-6.0 dBFS)"), std::string::npos) << loud.out;
    EXPECT_EQ(loud.err, "") << "no progress bar when stderr is not a terminal";

    const auto quiet = run(s, {fixture("sine_fixture"), mid, "-o", s.path("out.wav"), "--quiet"});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");

    const auto help = run(s, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: kestu-render PLUGIN.so INPUT.mid -o OUTPUT.wav"), std::string::npos);
    for (const char* format : {"VST 2.x", "CLAP", "VST 3", "LV2"})
        EXPECT_NE(help.out.find(format), std::string::npos) << "--help names every format it hosts: " << format;
}

TEST(Render, BadInputGivesOneLineAndANonZeroExit)
{
    Scratch s;
    const std::string mid = s.write("notes.mid", notesFile());
    Bytes cut = notesFile();
    cut.resize(cut.size() - 5);
    const std::string truncated = s.write("truncated.mid", cut);
    const std::string format2 = s.write("format2.mid", concat({header(2, 1, 96), track({})}));
    const std::string text = s.write("text.so", Bytes{'h', 'e', 'l', 'l', 'o'});
    // At the slowest tempo and one tick a quarter, one maximal delta time is
    // about 142 years; some 50,000 of them pass what 64-bit frame counts hold.
    const auto slowest = [](int deltas) {
        Bytes events = tempo(0, 0xFFFFFF);
        for (int i = 0; i < deltas; ++i)
            append(events, at(0x0FFFFFFF, {0x90, 60, 100}));
        return concat({header(0, 1, 1), track(events)});
    };
    const std::string tooLong = s.write("too-long.mid", slowest(1));
    const std::string pastFrameCounts = s.write("past-frame-counts.mid", slowest(50000));
    const std::string sine = fixture("sine_fixture");
    const std::string out = s.path("out.wav");
    // LV2 bundles that lilv cannot read, or whose binary is missing.
    std::filesystem::create_directories(s.path("empty.lv2"));
    std::filesystem::create_directories(s.path("no-binary.lv2"));
    const std::string manifest = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                 "<urn:kestu-test:no-binary> a lv2:Plugin ; lv2:binary <absent.so> .\n";
    s.write("no-binary.lv2/manifest.ttl", Bytes(manifest.begin(), manifest.end()));
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{s.path("absent.so"), mid, "-o", out}, 4, "not found"},
        {{text, mid, "-o", out}, 4, "cannot load plug-in"},
        {{fixture("sine_fixture_no_entry"), mid, "-o", out}, 4, "neither VSTPluginMain nor main"},
        {{fixture("sine_fixture_null"), mid, "-o", out}, 4, "returned no effect"},
        {{fixture("sine_fixture_bad_magic"), mid, "-o", out}, 4, "magic"},
        {{fixture("sine_fixture_no_outputs"), mid, "-o", out}, 4, "no audio outputs"},
        {{fixture("sine_fixture_crashes"), mid, "-o", out}, 6, "crashed while rendering (segmentation fault)"},
        {{s.path("empty.lv2"), mid, "-o", out}, 4, "holds no LV2 plug-in (failed to open file"},
        {{s.path("no-binary.lv2"), mid, "-o", out}, 4, "could not be instantiated (Failed to open library"},
        {{sine, truncated, "-o", out}, 3, "truncated"},
        {{sine, format2, "-o", out}, 3, "format 2"},
        {{sine, tooLong, "-o", out}, 2, "more than a WAV file can hold"},
        {{sine, pastFrameCounts, "-o", out}, 2, "more than a WAV file can hold"},
        {{sine, s.path("absent.mid"), "-o", out}, 3, "cannot open MIDI file"},
        {{sine, mid, "-o", s.path("no/such/dir/out.wav")}, 5, "cannot write"},
        {{sine, mid, "-o", out, "--program", "2"}, 2, "--program 2 is out of range"},
        {{sine, mid, "-o", out, "--param", "1=0.5"}, 2, "--param index 1 is out of range"},
        {{sine, mid, "-o", out, "--param", "0=1.5"}, 2, "between 0 and 1"},
        {{sine, mid, "-o", out, "--param", "0"}, 2, "INDEX=VALUE"},
        {{sine, mid, "-o", out, "--param", "x=0.5"}, 2, "whole number"},
        {{sine, mid, "-o", out, "--param", "0=nan"}, 2, "expects a number"},
        {{sine, mid, "-o", out, "--rate", "0"}, 2, "--rate must be between"},
        {{sine, mid, "-o", out, "--rate", "44.1k"}, 2, "whole number"},
        {{sine, mid, "-o", out, "--rate", "99999999999999999999"}, 2, "whole number"},
        {{sine, mid, "-o", out, "--block", "0"}, 2, "--block must be between"},
        {{sine, mid, "-o", out, "--block", "-512"}, 2, "--block must be between"},
        {{sine, mid, "-o", out, "--tail", "-1"}, 2, "--tail"},
        {{sine, mid, "-o", out, "--tail", "1e308"}, 2, "--tail"},
        {{sine, mid, "-o", out, "--bits", "12"}, 2, "--bits"},
        {{sine, mid, "-o", out, "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{sine, mid, "-o", out, "--block"}, 2, "--block needs a value"},
        {{sine, mid}, 2, "no output file"},
        {{sine, "-o", out}, 2, "expected a plug-in and a MIDI file"},
        {{sine, mid, mid, "-o", out}, 2, "expected a plug-in and a MIDI file"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const auto r = run(s, c.args);
        EXPECT_TRUE(r.exited) << "killed by a signal";
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err.rfind("kestu-render: error: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << "a failed render left its output behind";
    }
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(out).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos)
            << "a failed render (a crash included) left its temporary file behind: " << entry.path();
}

TEST(Render, AFailedWriteLeavesTheOldOutputAsItWas)
{
    Scratch s;
    const std::string mid = s.write("notes.mid", notesFile());
    const Bytes old{'o', 'l', 'd'};
    const std::string out = s.write("out.wav", old);
    // A file size limit makes writes fail as on a full disk (EFBIG instead
    // of the signal, which the shell ignores for the renderer).
    const auto full = run(s, {fixture("sine_fixture"), mid, "-o", out, "--quiet"}, "ulimit -f 64; trap '' XFSZ;");
    EXPECT_EQ(full.code, 5);
    EXPECT_NE(full.err.find("kestu-render: error: cannot write " + out), std::string::npos) << full.err;
    EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 1) << full.err;
    EXPECT_EQ(slurp(out), std::string(old.begin(), old.end()));

    const auto fine = run(s, {fixture("sine_fixture"), mid, "-o", out, "--quiet"});
    EXPECT_EQ(fine.code, 0) << fine.err;
    EXPECT_EQ(readWav(out).left.size(), 148200u) << "the new render replaced the old file";

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(out).parent_path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.mid", "out.wav", "stderr.txt", "stdout.txt"}))
        << "no temporary file stays behind";

    // Through a link the file it names is replaced, and the link stays.
    std::filesystem::create_symlink(out, s.path("link.wav"));
    const auto linked = run(s, {fixture("sine_fixture"), mid, "-o", s.path("link.wav"), "--quiet", "--tail", "1"});
    EXPECT_EQ(linked.code, 0) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink(s.path("link.wav")));
    EXPECT_EQ(readWav(out).left.size(), 104100u);
}

TEST(Render, RefusesToWriteOverItsInputs)
{
    Scratch s;
    const Bytes notes = notesFile();
    const std::string mid = s.write("notes.mid", notes);
    std::filesystem::create_directories(s.path("sub"));
    std::filesystem::create_hard_link(mid, s.path("hard-link.mid"));
    std::filesystem::create_symlink(mid, s.path("symbolic-link.mid"));
    const std::string plugin = s.path("plugin.so");
    std::filesystem::copy_file(fixture("sine_fixture"), plugin);
    const std::string pluginBytes = slurp(plugin);
    struct Case {
        std::string output;
        const char* says;
    };
    const Case cases[] = {
        {mid, "is the MIDI file being read"},
        {s.path("sub/../notes.mid"), "is the MIDI file being read"},
        {s.path("hard-link.mid"), "is the MIDI file being read"},
        {s.path("symbolic-link.mid"), "is the MIDI file being read"},
        {plugin, "is the plug-in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const auto r = run(s, {plugin, mid, "-o", c.output});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(slurp(mid) == std::string(notes.begin(), notes.end())) << "the MIDI file was written over";
        EXPECT_TRUE(slurp(plugin) == pluginBytes) << "the plug-in was written over";
    }
}
