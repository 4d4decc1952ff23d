// The program bank as hosts and the editor use it: selection, names, copying,
// the clipboard, and the factory bank the library carries.

#include "PluginFixture.h"

#include "platform/Resources.h"
#include "programs/BankFormat.h"
#include "programs/ChunkLayout.h"

#include <cstring>
#include <string>

using namespace vst;

namespace {

// Indexed by slot and compared letter for letter, so the odd spellings matter. Slots 49 and 50
// carry the same name, which means a name alone does not identify a program.
const char* const factoryNames[64] = {
    "PwmBass 1",    "compBass",       "SawBass 1",      "BackgroundBass", "Nyos",         "BrightSquare",
    "Clavish",      "DeepBass",       "DeepBlipp",      "DeepPwm",        "DeepSquareBass", "FetPwm",
    "HpPwm",        "Cutch",          "FetPwmBass",     "KnarchBass",     "pwmPower",     "OctavSawBass",
    "PulseBass 1",  "PulseBass 2",    "Pulser",         "PulseWah",       "PwmBass 2",    "PwmBass 3",
    "PwmPluck",     "PwmQBass",       "PwmQuintBass",   "RezoPulser",     "SawBass 2",    "SawBass 3",
    "SawBlipp",     "Moresaw",        "SquareBlipp",    "DeepLead",       "Fluteish",     "HiQPwmLead",
    "HpLead",       "Lead",           "PulserLead",     "PwmLead",        "RezoLead",     "SawLead 1",
    "SawLead 2",    "SawLead 3",      "SingleSquare",   "FetSvep",        "VacPad",       "PwmHpSweep",
    "PwmSvep",      "SawRezoSweep",   "SawRezoSweep",   "SawSvep",        "HousePad 1",   "HousePad 2",
    "PwmMaj7Pad",   "MinMaj7",        "SawMinor",       "SawMajorPad",    "SawMinorStrings", "SawMinorRezoPad",
    "SquareMajor",  "Bao",            "SqureNoiseEffect", "RandHp",
};

// Slot 0 as the bank resource stores it. Entry 60 is 0.903 here but reads 1.0 once the plug-in has
// loaded the bank, so only the test that reads the resource directly compares all 62 entries.
const float pwmBass1[62] = {
    0.01f,     0.6f, 0.25f,     0.528128f, 1.0f, 1.0f, 0.01f, 0.3f,      0.75f, 0.5f,     0.7f,      0.0f, 0.0f,
    0.3f,      0.5f, 0.5f,      0.7f,      0.0f, 0.0f, 0.0f,  0.716268f, 0.166667f, 0.245372f, 0.0f, 0.0f,      0.0f,
    0.0f,      0.4f, 0.0f,      0.0f,      0.458111f, 0.0f, 0.614681f, 0.0f, 0.617004f, 0.0f, 0.653782f, 0.0f, 0.0f,
    0.6f,      0.533232f, 0.0f, 0.0f,      0.1f, 0.0f, 0.866667f, 0.0f,  0.7f,      1.0f, 0.0f,      0.75f, 0.5f,
    0.5f,      0.5f, 0.0f,      0.0f,      0.0f, 0.5f, 0.0f,  0.5f,      0.903f,    0.5f,
};

class ProgramTest : public PluginTest {
protected:
    // Returns a reference into the live bank: writing through it changes the stored program
    // without applying it to the engine or telling the editor.
    ProgramRecord& slot(int index) { return plugin->programs[index]; }

    std::string nameAt(VstInt32 index)
    {
        // The prefilled text exposes a call that reports success but writes nothing: the result
        // would be "untouched" instead of a plausible name.
        char buffer[64] = "untouched";
        if (hostDispatch(effGetProgramNameIndexed, index, 0, buffer) == 0)
            return "<refused>";
        return buffer;
    }

    // Compares raw bytes, so the name field counts to its last byte, including whatever follows
    // the terminator, and floats must match bit for bit.
    static bool same(const ProgramRecord& a, const ProgramRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    // A bank image of this plug-in, every program named and valued after its slot.
    static std::vector<unsigned char> customBank()
    {
        BankFile bank(kestu::uniqueId, 64, 62, "");
        for (int i = 0; i < 64; ++i) {
            bank.program(i).setName("Custom " + std::to_string(i));
            for (int p = 0; p < parameters::count; ++p)
                bank.program(i).value(p) = 0.25f;
            bank.program(i).value(parameters::kFormatMarker) = 0.903f;
            bank.program(i).value(parameters::kCutoff) = static_cast<float>(i) / 64.0f;
        }
        return bankFormat.writeToMemory(bank);
    }
};

void putInteger(std::vector<unsigned char>& image, std::size_t offset, std::uint32_t value)
{
    // Writes the most significant byte first, with shifts of 24, 16, 8 and 0: the value 32 becomes
    // the bytes 00 00 00 20.
    for (int b = 0; b < 4; ++b)
        image[offset + static_cast<std::size_t>(b)] = static_cast<unsigned char>(value >> (24 - 8 * b));
}

} // namespace

TEST_F(ProgramTest, FactoryBankNamesAndFirstProgram)
{
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(nameAt(i), factoryNames[i]) << "slot " << i;

    ASSERT_EQ(plugin->getProgram(), 0);
    for (int p = 0; p < parameters::count; ++p) {
        if (p == parameters::kFormatMarker)
            continue;
        EXPECT_EQ(plugin->getParameter(p), pwmBass1[p]) << "parameter " << p;
    }

    // Every program was selected once while loading, which marks it current.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(slot(i).values[parameters::kFormatMarker], 1.0f) << "slot " << i;
}

TEST_F(ProgramTest, FactoryResourceIsABankOfCurrentPrograms)
{
    const platform::Resource resource = platform::findResource("PRESET_RESOURCE", "PRESETS");
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource.size, 19612u);
    BankFile bank(kestu::uniqueId, 64, 62, "");
    ASSERT_TRUE(bank.loadFromMemory(resource.data, resource.size));
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(bank.program(i).getParameterCount(), 62);
        EXPECT_EQ(bank.program(i).value(60), 0.903f) << "slot " << i;
        EXPECT_EQ(bank.program(i).getName(), factoryNames[i]);
    }
    for (int p = 0; p < parameters::count; ++p)
        EXPECT_EQ(bank.program(0).value(p), pwmBass1[p]) << "parameter " << p;

#ifndef _WIN32
    // Windows finds resource names regardless of case, as its own loader does.
    EXPECT_FALSE(platform::findResource("PRESET_RESOURCE", "presets"));
#endif
    EXPECT_FALSE(platform::findResource("RCDATA", "PRESETS"));
}

TEST_F(ProgramTest, SelectionIsClamped)
{
    struct Case {
        VstInt32 requested, selected;
    } cases[] = {{70, 63}, {-1, 0}, {64, 63}, {127, 63}, {5, 5}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        plugin->setProgram(c.requested);
        EXPECT_EQ(hostDispatch(effGetProgram), c.selected) << c.requested;
    }
}

TEST_F(ProgramTest, SelectionAppliesEveryValueInOrderThenNotifies)
{
    RecordingEditor& editor = attachEditor();
    hostDispatch(effSetProgram, 0, 7);
    using namespace parameters;
    // Then the fixture's marks 63 and 64: the program's name and the list shown again.
    const int order[] = {kOsc1Waveform, kOsc1Pulsewidth, kOsc1Transpose, kOsc1FineTune, kOsc1Level, kOsc1On,
                         kOsc2Waveform, kOsc2Pulsewidth, kOsc2Transpose, kOsc2FineTune, kOsc2Level, kOsc2On,
                         kOsc3Waveform, kOsc3Pulsewidth, kOsc3Transpose, kOsc3FineTune, kOsc3Level, kOsc3On,
                         kPortamentoOn, kPortamentoSpeed, kOscLfoMode, kOscLfoWaveform, kOscLfoSpeed, kOsc1LfoPwm,
                         kOsc2LfoPwm, kOsc3LfoPwm, kOsc1LfoPitch, kOsc2LfoPitch, kOsc3LfoPitch, kNoiseLevel,
                         kNoiseOn, kDcfType, kCutoff, kResonance, kDcfNorm, kDcfEnvDepth, kDcfAttack, kDcfSustain,
                         kDcfDecay, kDcfRelease, kAttack, kSustain, kDecay, kRelease, kDcfLfoMode, kDcfLfoWaveform,
                         kDcfLfoSpeed, kDcfLfoDepth, kVolume, kTriggerMode, kOsc1BendRange, kOsc2BendRange,
                         kOsc3BendRange, kBendCutoff, kOsc1ModWheel, kOsc2ModWheel, kOsc3ModWheel, kModWheelCutoff,
                         kVelocityCurve, kVelocityCutoff, kVelocityDepth, 63, 64};
    ASSERT_EQ(editor.changes.size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(editor.changes[i].index, order[i]) << "call " << i;
        if (order[i] < parameters::count) {
            EXPECT_EQ(editor.changes[i].value, slot(7).values[order[i]]);
        }
    }
    EXPECT_EQ(editor.changes[61].value, 0.0f);
    EXPECT_EQ(editor.changes[62].value, 0.0f);
}

TEST_F(ProgramTest, OldFormatProgramIsConvertedWhenSelected)
{
    ProgramRecord& old = slot(9);
    old.values[parameters::kFormatMarker] = 0.5f;
    old.values[parameters::kOscLfoWaveform] = 0.6f;
    old.values[parameters::kVelocityCurve] = 0.5f;
    old.values[parameters::kVelocityDepth] = 0.9f;
    old.values[parameters::kOsc1Waveform] = 0.7f;
    old.values[parameters::kDcfLfoWaveform] = 0.124f;
    plugin->setProgram(9);
    EXPECT_EQ(old.values[parameters::kOscLfoWaveform], 0.02f);
    EXPECT_EQ(old.values[parameters::kVelocityCurve], 0.01f);
    EXPECT_EQ(old.values[parameters::kVelocityDepth], 0.5f);
    EXPECT_EQ(old.values[parameters::kOsc1Waveform], 0.01f);
    EXPECT_EQ(old.values[parameters::kDcfLfoWaveform], 0.0f);
    EXPECT_EQ(old.values[parameters::kFormatMarker], 1.0f);
    EXPECT_EQ(plugin->getParameter(parameters::kOscLfoWaveform), 0.02f);
    EXPECT_EQ(plugin->engineParams.velocityCurveMode, 1);

    // A current program is applied unchanged.
    old.values[parameters::kOscLfoWaveform] = 0.6f;
    plugin->setProgram(9);
    EXPECT_EQ(old.values[parameters::kOscLfoWaveform], 0.6f);
}

TEST_F(ProgramTest, ProgramNamesAreCutTo23Characters)
{
    RecordingEditor& editor = attachEditor();
    char longName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"; // 30 characters
    hostDispatch(effSetProgramName, 0, 0, longName);
    char buffer[64];
    // With no zero byte left in the buffer, the comparison can only succeed if the call writes its
    // own terminator.
    std::memset(buffer, 'x', sizeof buffer);
    hostDispatch(effGetProgramName, 0, 0, buffer);
    EXPECT_STREQ(buffer, "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(nameAt(0), "ABCDEFGHIJKLMNOPQRSTUVW");
    // Renaming sends the same two indices that end a program selection, but 64 carries 1.0 here
    // instead of 0.0.
    EXPECT_EQ(editor.changes, (std::vector<RecordingEditor::Change>{{63, 0.0f}, {64, 1.0f}}));

    EXPECT_EQ(nameAt(64), "<refused>");
    EXPECT_EQ(nameAt(-1), "<refused>");
}

TEST_F(ProgramTest, CopyProgramDuplicatesTheCurrentSlotOnly)
{
    // Selected before the editor is attached; otherwise its notifications would break the check
    // that copying sends none.
    plugin->setProgram(2);
    RecordingEditor& editor = attachEditor();
    EXPECT_EQ(hostDispatch(effCopyProgram, 5), 1);
    EXPECT_TRUE(same(slot(5), slot(2)));
    EXPECT_EQ(nameAt(5), factoryNames[2]);
    EXPECT_EQ(plugin->getProgram(), 2);
    EXPECT_TRUE(editor.changes.empty());

    EXPECT_EQ(hostDispatch(effCopyProgram, 64), 0);
    EXPECT_EQ(hostDispatch(effCopyProgram, -1), 0);
}

TEST_F(ProgramTest, PasteTakesWhatTheCopiedSlotHoldsAtPasteTime)
{
    plugin->setProgram(3);
    plugin->synth().copyCurrentProgram();
    plugin->setParameter(parameters::kCutoff, 0.123f);
    char edited[] = "Edited";
    plugin->setProgramName(edited);

    plugin->setProgram(7);
    plugin->synth().pasteProgram();
    EXPECT_EQ(plugin->getProgram(), 7);
    EXPECT_TRUE(same(slot(7), slot(3)));
    EXPECT_EQ(nameAt(7), "Edited");
    EXPECT_EQ(plugin->getParameter(parameters::kCutoff), 0.123f);
}

TEST_F(ProgramTest, PasteAfterTheCopyingInstanceIsGoneDoesNothing)
{
    {
        KestuUnderTest other(&FakeHost::callback);
        other.setProgram(4);
        other.synth().copyCurrentProgram();
    }
    plugin->setProgram(7);
    const ProgramRecord before = slot(7);
    plugin->synth().pasteProgram();
    EXPECT_TRUE(same(slot(7), before));
}

TEST_F(ProgramTest, BankImageFillsEveryProgramAndKeepsTheCurrentOne)
{
    plugin->setProgram(3);
    const auto image = customBank();
    ASSERT_TRUE(plugin->loadBankImage(image.data(), image.size()));
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(nameAt(i), "Custom " + std::to_string(i));
        EXPECT_EQ(slot(i).values[parameters::kFormatMarker], 1.0f);
    }
    EXPECT_EQ(plugin->getProgram(), 3);
    EXPECT_EQ(plugin->getParameter(parameters::kCutoff), 3.0f / 64.0f);
}

TEST_F(ProgramTest, MalformedBankImagesLeaveTheDefaults)
{
    const auto good = customBank();
    const std::size_t secondProgram = 156 + 56 + 4 * 62;
    struct Case {
        const char* what;
        std::vector<unsigned char> image;
    } cases[] = {
        {"empty", {}},
        {"shorter than its header", std::vector<unsigned char>(good.begin(), good.begin() + 155)},
        {"cut inside the last program", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"wrong chunk magic", good},
        {"wrong format magic", good},
        {"wrong fxID", good},
        {"32 programs", good},
        {"negative parameter count", good},
        {"absurd parameter count", good},
        {"parameter count past the data", good},
    };
    putInteger(cases[3].image, 0, 0x43636E4Cu);   // "CcnL"
    putInteger(cases[4].image, 8, 0x4678436Bu);   // "FxCk": a program, not a bank
    putInteger(cases[5].image, 16, 0x566F6B32u);  // "Vok2"
    putInteger(cases[6].image, 24, 32);
    putInteger(cases[7].image, secondProgram + 24, 0xFFFFFFFFu);
    putInteger(cases[8].image, secondProgram + 24, 100000);
    putInteger(cases[9].image, secondProgram + 24, 5000);

    for (const auto& c : cases) {
        plugin->programs = ProgramBank{};
        plugin->setProgram(0);
        EXPECT_FALSE(plugin->loadBankImage(c.image.data(), c.image.size())) << c.what;
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(nameAt(i), "Default") << c.what << ", slot " << i;
        EXPECT_EQ(plugin->getParameter(parameters::kCutoff), 0.5f) << c.what;
    }
}
