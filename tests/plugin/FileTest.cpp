// Program and bank files as a user meets them: saved from the plug-in, read
// back byte by byte, loaded into its programs, and refused when damaged.

#include "PluginFixture.h"

#include "programs/BankFormat.h"
#include "programs/ChunkLayout.h"
#include "programs/ProgramFormat.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vst;
using testsupport::readFile;
using testsupport::TempFolder;

namespace {

using Bytes = std::vector<unsigned char>;

// Reads four bytes with the most significant first. The cast to unsigned char matters: a byte of
// 0x80 or more in a signed char would extend its sign over the bytes already read.
std::uint32_t integerAt(const std::string& file, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t b = 0; b < 4; ++b)
        value = value << 8 | static_cast<unsigned char>(file[offset + b]);
    return value;
}

// The inverse of integerAt: the shifts are 24, 16, 8 and 0, so the highest byte is written first.
// The four bytes must already exist in the image.
void putInteger(Bytes& image, std::size_t offset, std::uint32_t value)
{
    for (std::size_t b = 0; b < 4; ++b)
        image[offset + b] = static_cast<unsigned char>(value >> (24 - 8 * b));
}

// Replaces whatever the file held. An empty vector leaves an empty file, which one of the refused
// cases needs.
void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds a file image with any number of values. Those past the plug-in's own parameters are 0.75,
// and a smaller count simply leaves the record's last values out.
Bytes programImage(const ProgramRecord& record, int count, const std::string& name)
{
    ProgramFile image(kestu::uniqueId, count, name);
    for (int p = 0; p < count; ++p)
        image.value(p) = p < parameters::count ? record.values[p] : 0.75f;
    return programFormat.writeToMemory(image);
}

// A bank whose program i is named "Bank i" and holds the values of record.
Bytes bankImage(const ProgramRecord& record, int programs = 64)
{
    BankFile bank(kestu::uniqueId, programs, parameters::count, "");
    for (int i = 0; i < programs; ++i) {
        bank.program(i).setName("Bank " + std::to_string(i));
        for (int p = 0; p < parameters::count; ++p)
            bank.program(i).value(p) = record.values[p];
    }
    return bankFormat.writeToMemory(bank);
}

struct Field {
    std::size_t offset;
    std::uint32_t value;
};

// Four-character codes written as integers in file order, so they can be compared with what
// integerAt returns.
constexpr std::uint32_t ccnk = 0x43636E4B, fxck = 0x4678436B, fxbk = 0x4678426B, vok1 = 0x566F6B31;

class FileTest : public PluginTest {
protected:
    TempFolder folder;

    std::string path(const std::string& name) const { return folder.file(name); }
    // A reference into the plug-in's live bank, so it changes with every load. Tests that need the
    // earlier contents take a copy.
    ProgramRecord& slot(int index) { return plugin->programs[index]; }

    std::string programName()
    {
        char name[kVstMaxProgNameLen + 1] = {};
        plugin->getProgramName(name);
        return name;
    }

    // Everything a load may change: the programs, the current one, what the engine plays.
    struct State {
        std::vector<unsigned char> programs;
        VstInt32 current;
        std::vector<float> applied;
        bool operator==(const State&) const = default;
    };
    State state()
    {
        State s;
        // The bank is taken as raw bytes, so a change after a name's terminator counts as a change
        // too.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&plugin->programs);
        s.programs.assign(bytes, bytes + sizeof plugin->programs);
        s.current = plugin->getProgram();
        // Read through the plug-in as well, because a load could alter what is played while the
        // stored programs stay the same, or the other way round.
        for (int p = 0; p < parameters::count; ++p)
            s.applied.push_back(plugin->getParameter(p));
        return s;
    }

    std::vector<std::string> folderContents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared with a
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(FileTest, SavedProgramFileIsByteExact)
{
    plugin->setProgram(3);
    plugin->setProgramName(const_cast<char*>("Lead"));
    plugin->setParameter(parameters::kOsc1Pulsewidth, 0.25f);
    ASSERT_TRUE(plugin->synth().saveProgram(path("lead.fxp"), true));

    const std::string file = readFile(path("lead.fxp"));
    ASSERT_EQ(file.size(), 304u);
    for (const Field& f : {Field{0, ccnk}, {4, 296}, {8, fxck}, {12, 1}, {16, vok1}, {20, 1}, {24, 62}})
        EXPECT_EQ(integerAt(file, f.offset), f.value) << "offset " << f.offset;
    EXPECT_EQ(file.substr(28, 28), std::string("Lead") + std::string(24, '\0'));
    EXPECT_EQ(integerAt(file, 56 + 4), 0x3E800000u) << "0.25 as a big-endian float";
    for (int p = 0; p < parameters::count; ++p)
        ASSERT_EQ(integerAt(file, 56 + 4 * static_cast<std::size_t>(p)), std::bit_cast<std::uint32_t>(slot(3).values[p]))
            << p;
}

TEST_F(FileTest, SavedBankFileIsByteExact)
{
    plugin->setProgram(9);
    plugin->setProgramName(const_cast<char*>("Twenty-three characters"));
    ASSERT_TRUE(plugin->synth().saveProgram(path("all.fxb"), false));

    const std::string file = readFile(path("all.fxb"));
    ASSERT_EQ(file.size(), 19612u);
    for (const Field& f : {Field{0, ccnk}, {4, 19604}, {8, fxbk}, {12, 1}, {16, vok1}, {20, 1}, {24, 64}})
        EXPECT_EQ(integerAt(file, f.offset), f.value) << "offset " << f.offset;
    EXPECT_EQ(file.substr(28, 128), std::string(128, '\0')) << "reserved";
    for (int i : {0, 9, 63}) {
        const std::size_t record = 156 + 304 * static_cast<std::size_t>(i);
        for (const Field& f : {Field{0, ccnk}, {4, 296}, {8, fxck}, {12, 1}, {16, vok1}, {20, 1}, {24, 62}})
            EXPECT_EQ(integerAt(file, record + f.offset), f.value) << "program " << i << " offset " << f.offset;
        std::string name = slot(i).name;
        name.resize(28, '\0');
        EXPECT_EQ(file.substr(record + 28, 28), name) << i;
        for (int p = 0; p < parameters::count; ++p)
            ASSERT_EQ(integerAt(file, record + 56 + 4 * static_cast<std::size_t>(p)),
                      std::bit_cast<std::uint32_t>(slot(i).values[p]))
                << i << "/" << p;
    }
}

TEST_F(FileTest, TwentyEightCharacterNameFillsTheFieldAndLoadsCutTo23)
{
    const std::string name = "abcdefghijklmnopqrstuvwxyz01";
    writeBytes(path("long.fxp"), programImage(slot(0), 62, name + "overflow"));
    const std::string file = readFile(path("long.fxp"));
    EXPECT_EQ(file.substr(28, 28), name) << "no terminator";
    EXPECT_EQ(integerAt(file, 56), std::bit_cast<std::uint32_t>(slot(0).values[parameters::kOsc1Waveform])) << "values follow at once";

    ASSERT_TRUE(plugin->synth().loadProgram(path("long.fxp"), true));
    EXPECT_EQ(programName(), name.substr(0, 23));
}

TEST_F(FileTest, ProgramFilesWithOtherParameterCounts)
{
    // Values of a program that has been applied once, so loading them back
    // changes nothing by itself.
    const ProgramRecord source = slot(0);
    struct Case {
        int count;
    } cases[] = {{62}, {70}, {40}};
    for (const auto& c : cases) {
        plugin->setProgram(5);
        const ProgramRecord neighbour = slot(6);
        writeBytes(path("counted.fxp"), programImage(source, c.count, "Counted"));
        ASSERT_TRUE(plugin->synth().loadProgram(path("counted.fxp"), true)) << c.count;

        EXPECT_EQ(plugin->getProgram(), 5);
        EXPECT_EQ(programName(), "Counted");
        // A short list zeroes the format marker too: the program is then read
        // as old-format, converted, and marked current.
        ProgramRecord expected = source;
        for (int p = c.count; p < parameters::count; ++p)
            expected.values[p] = 0.0f;
        if (expected.isOldFormat())
            expected.convertFromOldFormat();
        expected.values[parameters::formatMarker] = 1.0f;
        for (int p = 0; p < parameters::count; ++p) {
            if (p != parameters::formatMarker) {
                EXPECT_EQ(plugin->getParameter(p), expected.values[p]) << c.count << "/" << p;
            }
            EXPECT_EQ(slot(5).values[p], expected.values[p]) << c.count << "/" << p;
        }
        EXPECT_EQ(std::memcmp(&slot(6), &neighbour, sizeof neighbour), 0);
    }
}

TEST_F(FileTest, OldFormatProgramIsConvertedOnLoad)
{
    ProgramRecord old = slot(0);
    old.values[parameters::formatMarker] = 0.5f;
    old.values[parameters::kOscLfoWaveform] = 0.6f;
    old.values[parameters::kVelocityCurve] = 0.5f;
    writeBytes(path("old.fxp"), programImage(old, 62, "Old"));
    ASSERT_TRUE(plugin->synth().loadProgram(path("old.fxp"), true));
    EXPECT_EQ(slot(0).values[parameters::kOscLfoWaveform], 0.02f);
    EXPECT_EQ(slot(0).values[parameters::kVelocityCurve], 0.01f);
    EXPECT_EQ(slot(0).values[parameters::kVelocityDepth], 0.5f);
    EXPECT_EQ(slot(0).values[parameters::formatMarker], 1.0f);
}

TEST_F(FileTest, ValuesOutsideTheRangeAreKeptInsideIt)
{
    // A damaged file's values must not reach the engine as they are: the
    // voice would play NaN into the host.
    struct Case {
        float value;
        float stored;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f},
                 {-std::numeric_limits<float>::infinity(), 0.0f},
                 {1e30f, 1.0f},
                 {-0.5f, 0.0f},
                 {1.5f, 1.0f}};
    for (const auto& c : cases) {
        ProgramRecord bad = slot(0);
        for (float& v : bad.values)
            v = c.value;
        writeBytes(path("bad.fxp"), programImage(bad, 62, "Bad"));
        ASSERT_TRUE(plugin->synth().loadProgram(path("bad.fxp"), true)) << c.value;
        EXPECT_EQ(slot(0).values[parameters::kOsc1Pulsewidth], c.stored) << c.value;
        for (int p = 0; p < parameters::count; ++p)
            if (p != parameters::formatMarker) {
                ASSERT_EQ(slot(0).values[p], plugin->getParameter(p)) << c.value << "/" << p;
                ASSERT_TRUE(slot(0).values[p] >= 0.0f && slot(0).values[p] <= 1.0f) << c.value << "/" << p;
            }
        MidiBlock midi;
        midi.noteOn(0, 60, 100);
        render(midi, 4096);
        for (float sample : left)
            ASSERT_TRUE(std::isfinite(sample)) << c.value;
    }
    // The same holds for a bank's programs.
    ProgramRecord bad = slot(0);
    bad.values[parameters::kOsc1Pulsewidth] = std::numeric_limits<float>::quiet_NaN();
    writeBytes(path("bad.fxb"), bankImage(bad));
    ASSERT_TRUE(plugin->synth().loadProgram(path("bad.fxb"), false));
    EXPECT_EQ(slot(33).values[parameters::kOsc1Pulsewidth], 0.0f);
}

TEST_F(FileTest, SavedFilesLoadBack)
{
    auto& editor = attachEditor();
    for (int i : {2, 40, 63}) {
        plugin->setProgram(i);
        plugin->setParameter(parameters::kOsc1Pulsewidth, 0.125f * static_cast<float>(i % 8));
        plugin->setProgramName(const_cast<char*>(("Saved " + std::to_string(i)).c_str()));
    }
    plugin->setProgram(40);
    plugin->synth().saveProgram(path("bank.fxb"), false);
    plugin->synth().saveProgram(path("one.fxp"), true);
    const ProgramBank saved = plugin->programs;

    // Edit other programs and the current one, then bring the saved ones back.
    for (int i : {2, 40, 7}) {
        plugin->setProgram(i);
        plugin->setParameter(parameters::kOsc1Pulsewidth, 0.9f);
        plugin->setProgramName(const_cast<char*>("Edited"));
    }
    plugin->setProgram(12);
    const int displayUpdates = host.count(audioMasterUpdateDisplay);
    editor.changes.clear();
    ASSERT_TRUE(plugin->synth().loadProgram(path("bank.fxb"), false));

    EXPECT_EQ(plugin->getProgram(), 12) << "the program current before the load stays current";
    for (int i = 0; i < 64; ++i) {
        EXPECT_STREQ(slot(i).name, saved[i].name) << i;
        for (int p = 0; p < parameters::count; ++p)
            if (p != parameters::formatMarker) {
                ASSERT_EQ(slot(i).values[p], saved[i].values[p]) << i << "/" << p;
            }
    }
    EXPECT_EQ(plugin->getParameter(parameters::kOsc1Pulsewidth), saved[12].values[parameters::kOsc1Pulsewidth]);
    EXPECT_EQ(host.count(audioMasterUpdateDisplay), displayUpdates + 1);
    EXPECT_EQ(editor.changes.back(), (RecordingEditor::Change{RecordingEditor::listShown, 0.0f}));

    plugin->setProgram(20);
    ASSERT_TRUE(plugin->synth().loadProgram(path("one.fxp"), true));
    EXPECT_EQ(programName(), "Saved 40");
    EXPECT_EQ(plugin->getParameter(parameters::kOsc1Pulsewidth), saved[40].values[parameters::kOsc1Pulsewidth]);
    EXPECT_EQ(host.count(audioMasterUpdateDisplay), displayUpdates + 2);
}

TEST_F(FileTest, RefusedFilesChangeNothing)
{
    const Bytes program = programImage(slot(0), 62, "Fine");
    const Bytes bank = bankImage(slot(0));
    const std::size_t lastRecord = 156 + 63 * 304;
    auto patched = [](Bytes image, std::size_t offset, std::uint32_t value) {
        putInteger(image, offset, value);
        return image;
    };
    auto cut = [](Bytes image, std::size_t size) {
        image.resize(size);
        return image;
    };
    auto padded = [](Bytes image, std::size_t size) {
        image.resize(size, 0);
        return image;
    };
    std::filesystem::create_directory(path("folder.fxp"));
    ASSERT_EQ(mkfifo(path("pipe.fxb").c_str(), 0600), 0);
    writeBytes(path("fine.fxp"), program);
    writeBytes(path("fine.fxb"), bank);

    struct Case {
        const char* what;
        std::string file;
        bool isProgram;
        Bytes contents; // written unless empty
    } cases[] = {
        {"chunk magic", "a.fxp", true, patched(program, 0, 0x636E4B43)},
        {"format magic", "a.fxp", true, patched(program, 8, fxbk)},
        {"fxID", "a.fxp", true, patched(program, 16, 0x566F6B32)},
        {"negative parameter count", "a.fxp", true, patched(program, 24, 0xFFFFFFFF)},
        {"absurd parameter count", "a.fxp", true, patched(program, 24, 10001)},
        {"count past the data", "a.fxp", true, patched(program, 24, 63)},
        {"header cut", "a.fxp", true, cut(program, 55)},
        {"last value cut", "a.fxp", true, cut(program, 303)},
        {"over 1 MiB", "a.fxp", true, padded(program, (1 << 20) + 1)},
        {"bank chunk magic", "a.fxb", false, patched(bank, 0, fxck)},
        {"bank format magic", "a.fxb", false, patched(bank, 8, fxck)},
        {"bank fxID", "a.fxb", false, patched(bank, 16, 0)},
        {"32 programs", "a.fxb", false, bankImage(slot(0), 32)},
        {"bank header cut", "a.fxb", false, cut(bank, 155)},
        {"bank cut", "a.fxb", false, cut(bank, bank.size() - 1)},
        {"records past the end", "a.fxb", false, patched(bank, lastRecord + 24, 63)},
        {"negative count in a record", "a.fxb", false, patched(bank, 156 + 24, 0x80000000)},
        {"bank over 1 MiB", "a.fxb", false, padded(bank, (1 << 20) + 1)},
        {"empty file", "empty.fxp", true, {}},
        {"missing file", "missing.fxp", true, {}},
        {"a folder", "folder.fxp", true, {}},
        {"a FIFO without a writer", "pipe.fxb", false, {}},
        {"a bank through the program path", "fine.fxb", true, {}},
        {"a program through the bank path", "fine.fxp", false, {}},
        {"extension in capitals", "FINE.FXP", true, program},
        {"unknown extension", "fine.prg", true, program},
        {"no extension", "fine", false, bank},
    };
    writeBytes(path("empty.fxp"), {});
    plugin->setProgram(17);
    const State before = state();
    const int displayUpdates = host.count(audioMasterUpdateDisplay);
    for (const auto& c : cases) {
        if (!c.contents.empty())
            writeBytes(path(c.file), c.contents);
        EXPECT_FALSE(plugin->synth().loadProgram(path(c.file), c.isProgram)) << c.what;
        EXPECT_TRUE(state() == before) << c.what;
    }
    EXPECT_FALSE(plugin->synth().loadProgram("", true));
    EXPECT_FALSE(plugin->synth().loadProgram("", false));
    EXPECT_TRUE(state() == before);
    EXPECT_EQ(host.count(audioMasterUpdateDisplay), displayUpdates);

    // The boundary: trailing bytes up to the cap do not spoil a good file.
    writeBytes(path("b.fxb"), padded(bank, 1 << 20));
    EXPECT_TRUE(plugin->synth().loadProgram(path("b.fxb"), false));
}

TEST_F(FileTest, SavesToUnknownExtensionsWriteNothingAndSucceed)
{
    // A program is only written as "fxp" and a bank only as "fxb".
    struct Case {
        const char* name;
        bool isProgram;
    } cases[] = {{"x.FXP", true}, {"x.FXB", false}, {"x.Fxp", true}, {"x.txt", false}, {"x", true},
                 {"x.fxp.bak", true}, {"x.fxb", true}, {"x.fxp", false}};
    for (const auto& c : cases)
        EXPECT_TRUE(plugin->synth().saveProgram(path(c.name), c.isProgram)) << c.name;
    EXPECT_FALSE(plugin->synth().saveProgram("", true));
    EXPECT_FALSE(plugin->synth().saveProgram("", false));
    EXPECT_TRUE(folderContents().empty());
}

TEST_F(FileTest, FailedSavesKeepTheFileThatWasThere)
{
    EXPECT_TRUE(plugin->synth().saveProgram(path("missing/folder.fxb"), false));
    EXPECT_FALSE(std::filesystem::exists(path("missing")));

    plugin->synth().saveProgram(path("kept.fxb"), false);
    plugin->synth().saveProgram(path("kept.fxp"), true);
    const std::string bankBefore = readFile(path("kept.fxb"));
    const std::string programBefore = readFile(path("kept.fxp"));

    // The disk fills up (a file-size limit) while a changed program and bank
    // are saved over them: neither old file may be cut short.
    plugin->setProgramName(const_cast<char*>("Changed"));
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool returned = plugin->synth().saveProgram(path("kept.fxb"), false) && plugin->synth().saveProgram(path("kept.fxp"), true);
        _exit(returned ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saves return true even when they fail";
    EXPECT_EQ(readFile(path("kept.fxb")), bankBefore);
    EXPECT_EQ(readFile(path("kept.fxp")), programBefore);
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"kept.fxb", "kept.fxp"})) << "no temporary files left";
}

TEST_F(FileTest, SaveReplacesALinksTargetAndKeepsItsMode)
{
    plugin->synth().saveProgram(path("real.fxp"), true);
    ASSERT_EQ(chmod(path("real.fxp").c_str(), 0640), 0);
    std::filesystem::create_symlink("real.fxp", path("link.fxp"));

    plugin->setProgramName(const_cast<char*>("Through the link"));
    plugin->synth().saveProgram(path("link.fxp"), true);

    EXPECT_TRUE(std::filesystem::is_symlink(path("link.fxp")));
    EXPECT_EQ(readFile(path("real.fxp")).substr(28, 16), "Through the link");
    struct stat status {};
    ASSERT_EQ(stat(path("real.fxp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(FileTest, ProgramPathFollowsLoadsAndSaves)
{
    const Bytes program = programImage(slot(0), 62, "Fine");
    writeBytes(path("fine.fxp"), program);
    Bytes otherPlugin = program;
    putInteger(otherPlugin, 16, 0x566F6B32);
    writeBytes(path("other.fxp"), otherPlugin);

    // A save remembers its path before writing, whatever becomes of the write;
    // a load only once the file has been read.
    struct Step {
        const char* what;
        bool save;
        std::string file;
        bool isProgram;
        std::string remembered;
    } steps[] = {
        {"save a bank", true, path("all.fxb"), false, path("all.fxb")},
        {"load a program", false, path("fine.fxp"), true, path("fine.fxp")},
        {"load another plug-in's program", false, path("other.fxp"), true, path("fine.fxp")},
        {"load a missing bank", false, path("missing.fxb"), false, path("fine.fxp")},
        {"save with an unknown extension", true, path("x.FXP"), true, path("x.FXP")},
        {"save into a missing folder", true, path("missing/a.fxp"), true, path("missing/a.fxp")},
        {"load the saved bank", false, path("all.fxb"), false, path("all.fxb")},
        {"empty path", true, "", true, path("all.fxb")},
    };
    for (const auto& s : steps) {
        if (s.save)
            plugin->synth().saveProgram(s.file, s.isProgram);
        else
            plugin->synth().loadProgram(s.file, s.isProgram);
        EXPECT_EQ(plugin->synth().settingsStore().programPath, s.remembered) << s.what;
    }
}
