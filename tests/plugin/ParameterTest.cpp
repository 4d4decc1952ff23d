// The host parameters as a host and the editor see them: names, labels,
// stored values, read-back values, display texts and editor notifications.

#include "PluginFixture.h"

#include "support/AudioAnalysis.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace vst;

namespace {

// Sets parameters as a host would and follows each value to the places it reaches: the current
// program's slot, the read-back value, the display text, the engine's settings and the attached
// editor. These can differ for one call, since a value may be snapped to a step for the slot,
// turned into 0 or 1 for reading back, and still go to the editor as it came. The helpers fetch
// texts through the dispatcher and read the slot directly, so a test has to set a value before it
// asks for them.
class ParameterTest : public PluginTest {
protected:
    std::string text(VstInt32 opcode, VstInt32 index)
    {
        char buffer[64];
        // Filled with letters so that the text ends where the plugin ends it; a missing terminator
        // would leave stray letters behind and fail the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        hostDispatch(opcode, index, 0, buffer);
        return buffer;
    }
    std::string display(VstInt32 index) { return text(effGetParamDisplay, index); }
    // Follows the selected program, so a program change between setting and reading would look at
    // another slot.
    float slot(int index) const { return plugin->programs[plugin->getProgram()].values[index]; }
};

} // namespace

TEST_F(ParameterTest, NamesAndLabels)
{
    struct Case {
        VstInt32 index;
        const char* name;
        const char* label;
    } cases[] = {
        {parameters::kOsc1Waveform, "Osc 1 Waveform", ""},     {parameters::kOsc1Pulsewidth, "Osc 1 Pulsewidth", "%"},      {parameters::kOsc1FineTune, "Osc 1 FineTune", "cent"},
        {parameters::kOsc1Level, "Osc 1 Level", "dB"},      {parameters::kOscLfoSpeed, "Lfo 1 Speed", "Hz"},         {parameters::kOsc3LfoPitch, "Osc 3 Lfo Mod", "cent"},
        {parameters::kCutoff, "CutoffFrequency", "Hz"}, {parameters::kResonance, "Q", ""},                     {parameters::kDcfAttack, "Dcf Attack", "ms"},
        {parameters::kDcfSustain, "Dcf Sustain", ""},       {parameters::kSustain, "Sustain", ""},               {parameters::kRelease, "Release", "ms"},
        {parameters::kPortamentoOn, "Portamento On/Off", ""}, {parameters::kOsc3BendRange, "Osc 3 PitchBend Range", ""}, {parameters::kBendCutoff, "PtichBend Cuttof", ""},
        {parameters::kModWheelCutoff, "Mod Wheel Cutoff", ""},  {parameters::kFormatMarker, "", ""},                      {parameters::kVelocityDepth, "Velocity Depth", ""},
        {62, "", ""},                  {68, "", ""},                      {-1, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(effGetParamName, c.index), c.name) << c.index;
        EXPECT_EQ(text(effGetParamLabel, c.index), c.label) << c.index;
    }
}

TEST_F(ParameterTest, StoredReadBackAndDisplayed)
{
    struct Case {
        VstInt32 index;
        float value;
        float stored;   // the current program's slot
        float readBack; // getParameter
        const char* display;
    } cases[] = {
        {parameters::kOsc1Transpose, 0.52f, 0.520833f, 0.520833f, "1"},
        {parameters::kOsc1Transpose, 0.0f, 0.0f, 0.0f, "-24"},
        {parameters::kOsc1Transpose, 1.0f, 1.0f, 1.0f, "24"},
        {parameters::kOsc1Transpose, 0.53125f, 0.520833f, 0.520833f, "1"}, // exactly half a semitone rounds down
        {parameters::kOsc2Transpose, 0.51f, 0.5f, 0.5f, "0"},
        {parameters::kOsc2BendRange, 0.3f, 0.291667f, 0.291667f, ""},
        {parameters::kOsc1On, 0.5f, 0.5f, 1.0f, "On"},
        {parameters::kOsc1On, 0.49f, 0.49f, 0.0f, "Off"},
        {parameters::kNoiseOn, 0.7f, 0.7f, 1.0f, "On"},
        {parameters::kOscLfoMode, 0.5f, 0.5f, 0.0f, "off"},
        {parameters::kDcfLfoMode, 0.51f, 0.51f, 1.0f, "on"},
        {parameters::kTriggerMode, 0.5f, 1.0f, 1.0f, ""},
        {parameters::kDcfNorm, 0.5f, 0.0f, 0.0f, ""},
        {parameters::kDcfNorm, 0.6f, 1.0f, 1.0f, ""},
        {parameters::kOsc1Waveform, 0.01f, 0.01f, 0.01f, "Pulse"},
        {parameters::kOsc2Waveform, 0.0f, 0.0f, 0.0f, "Saw"},
        {parameters::kOscLfoWaveform, 0.01f, 0.01f, 0.01f, "Saw"},
        {parameters::kOscLfoWaveform, 0.02f, 0.02f, 0.02f, "Tri"},
        {parameters::kDcfLfoWaveform, 0.03f, 0.03f, 0.03f, "Sqr"},
        {parameters::kOscLfoWaveform, 0.5f, 0.5f, 0.5f, "Rnd"},
        {parameters::kDcfType, 0.01f, 0.01f, 0.01f, "HP"},
        {parameters::kOsc1Pulsewidth, 0.0f, 0.0f, 0.0f, "5.0"},
        {parameters::kOsc1FineTune, 0.0f, 0.0f, 0.0f, "-50"},
        {parameters::kOsc1Level, 0.0f, 0.0f, 0.0f, "-58.0"},
        {parameters::kVolume, 1.0f, 1.0f, 1.0f, "6.0"},
        {parameters::kOscLfoSpeed, 0.5f, 0.5f, 0.5f, "0.4472"},
        {parameters::kResonance, 0.25f, 0.25f, 0.25f, "0.25"},
        {parameters::kDcfAttack, 0.5f, 0.5f, 0.5f, "2500.50"},
        {parameters::kDecay, 1.0f, 1.0f, 1.0f, "4000.00"},
        {parameters::kSustain, 0.0f, 0.0f, 0.0f, "0.00"},
        {parameters::kDcfRelease, 0.0f, 0.0f, 0.0f, "5.00"},
        {parameters::kVelocityDepth, 0.5f, 0.5f, 0.5f, "0.5"},
        {parameters::kVelocityDepth, 1.0f, 1.0f, 1.0f, "1"},
        {parameters::kVelocityDepth, 0.333f, 0.333f, 0.333f, "0.33"},
        {parameters::kVelocityCurve, 0.01f, 0.01f, 0.01f, ""},
    };
    for (const auto& c : cases) {
        plugin->setParameter(c.index, c.value);
        EXPECT_NEAR(slot(c.index), c.stored, 1e-6f) << c.index << " at " << c.value;
        EXPECT_NEAR(plugin->getAeffect()->getParameter(plugin->getAeffect(), c.index), c.readBack, 1e-6f)
            << c.index << " at " << c.value;
        EXPECT_EQ(display(c.index), c.display) << c.index << " at " << c.value;
    }
}

TEST_F(ParameterTest, SnappedValuesAreStableWhenSentBack)
{
    for (int index : {2, 8, 14, 50, 51, 52, 48, 49}) {
        // 0.61 lies between steps; for index 2 it is 29.28 of 48 and becomes 29 / 48. Sent back,
        // that must give step 29 again, bit for bit, or a value would drift each time a host saves
        // and restores it.
        plugin->setParameter(index, 0.61f);
        const float first = slot(index);
        plugin->setParameter(index, first);
        EXPECT_EQ(slot(index), first) << index;
        EXPECT_EQ(plugin->getParameter(index), first) << index;
    }
}

TEST_F(ParameterTest, EngineSettingsOutsideTheModules)
{
    plugin->setParameter(parameters::kRelease, 0.0f); // 5 ms release
    EXPECT_EQ(plugin->controls.idleThreshold, 1058);

    struct Case {
        float value;
        std::int32_t mode;
    } curves[] = {{0.0f, 0}, {0.01f, 1}, {0.02f, 2}, {0.005f, 1}, {0.0049f, 0}};
    for (const auto& c : curves) {
        plugin->setParameter(parameters::kVelocityCurve, c.value);
        EXPECT_EQ(plugin->engineParams.velocityCurveMode, c.mode) << c.value;
    }
}

TEST_F(ParameterTest, MarkerLivesOnlyInTheProgramSlot)
{
    RecordingEditor& editor = attachEditor();
    const EngineParams before = plugin->engineParams;
    plugin->setParameter(parameters::kFormatMarker, 0.2f);
    EXPECT_EQ(slot(parameters::kFormatMarker), 0.2f);
    EXPECT_EQ(plugin->getParameter(parameters::kFormatMarker), 1.0f);
    EXPECT_EQ(std::memcmp(&before, &plugin->engineParams, sizeof before), 0);
    EXPECT_EQ(editor.changes, (std::vector<RecordingEditor::Change>{{parameters::kFormatMarker, 0.2f}}));
}

TEST_F(ParameterTest, UnknownIndicesChangeNothing)
{
    RecordingEditor& editor = attachEditor();
    const ProgramRecord program = plugin->programs[plugin->getProgram()];
    const EngineParams params = plugin->engineParams;
    for (VstInt32 index : {62, 63, 64, 65, 67, 71, 200, -1})
        plugin->setParameter(index, 0.3f);
    EXPECT_EQ(std::memcmp(&program, &plugin->programs[plugin->getProgram()], sizeof program), 0);
    EXPECT_EQ(std::memcmp(&params, &plugin->engineParams, sizeof params), 0);
    EXPECT_TRUE(editor.changes.empty());
    for (VstInt32 index : {62, 65, 200, -1})
        EXPECT_EQ(plugin->getParameter(index), 0.0f) << index;
}

TEST_F(ParameterTest, EditorHearsTheValueAsReceived)
{
    RecordingEditor& editor = attachEditor();
    plugin->setParameter(parameters::kOsc1Transpose, 0.51f);
    plugin->setParameter(parameters::kTriggerMode, 0.7f);
    EXPECT_EQ(editor.changes, (std::vector<RecordingEditor::Change>{{parameters::kOsc1Transpose, 0.51f}, {parameters::kTriggerMode, 0.7f}}));
}

TEST_F(ParameterTest, MidiLearnModeCommand)
{
    RecordingEditor& editor = attachEditor();
    struct Case {
        float value;
        float mode;
    } cases[] = {{0.25f, 1.0f}, {0.0f, 0.0f}, {0.2f, 1.0f}, {0.5f, 0.0f}, {0.3f, 1.0f}, {1.0f, 0.0f}};
    for (const auto& c : cases) {
        plugin->setParameter(parameters::kMidiLearnMode, c.value);
        EXPECT_EQ(plugin->getParameter(parameters::kMidiLearnMode), c.mode) << c.value;
    }
    EXPECT_EQ(editor.changes.size(), std::size(cases));
    EXPECT_EQ(editor.changes.back(), (RecordingEditor::Change{68, 1.0f}));
}

// Values from outside 0..1 run through the curves; their texts must still
// fit the host's 8-byte buffer and their integers must stay defined.
// Whatever a host sends, the program, the engine record, the display and the
// editor see the nearest value inside 0..1, and NaN as 0.
TEST_F(ParameterTest, ValuesOutsideTheRangeAreHeldAtItsEnds)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        VstInt32 index; // a semitone field, a switch, a menu and a knob
        float value;
        float held;
        const char* display;
    } cases[] = {
        {2, -1.0f, 0.0f, "-24"},    {2, 2.0f, 1.0f, "24"},     {2, nan, 0.0f, "-24"},     {2, infinity, 1.0f, "24"},
        {2, -infinity, 0.0f, "-24"}, {5, -1.0f, 0.0f, "Off"},  {5, 1e30f, 1.0f, "On"},    {5, nan, 0.0f, "Off"},
        {19, 2.0f, 1.0f, "Rnd"},    {19, -0.5f, 0.0f, "Sin"},  {19, nan, 0.0f, "Sin"},    {33, 1000.0f, 1.0f, "5000.00"},
        {33, -1000.0f, 0.0f, "1.00"}, {33, nan, 0.0f, "1.00"}, {33, -infinity, 0.0f, "1.00"}, {30, 1e30f, 1.0f, "1.00"},
    };
    RecordingEditor& editor = attachEditor();
    for (const auto& c : cases) {
        editor.changes.clear();
        plugin->setParameter(c.index, c.value);
        EXPECT_EQ(slot(c.index), c.held) << c.index << " at " << c.value;
        EXPECT_EQ(plugin->getParameter(c.index), c.held) << c.index << " at " << c.value;
        EXPECT_EQ(display(c.index), c.display) << c.index << " at " << c.value;
        ASSERT_EQ(editor.changes.size(), 1u);
        EXPECT_EQ(editor.changes[0].value, c.held) << c.index << " at " << c.value;
    }

    plugin->setParameter(parameters::kRelease, 1.0f);
    const std::int32_t longestIdle = plugin->controls.idleThreshold;
    plugin->setParameter(parameters::kRelease, 50.0f);
    EXPECT_EQ(plugin->controls.idleThreshold, longestIdle);
    plugin->setParameter(parameters::kVelocityCurve, 1e20f);
    EXPECT_EQ(plugin->engineParams.velocityCurveMode, 100);
}

// The learn commands carry a parameter index, not a 0..1 value.
TEST_F(ParameterTest, LearnCommandsAreNotHeldInsideTheRange)
{
    RecordingEditor& editor = attachEditor();
    plugin->setParameter(parameters::kMidiLearnSelect, static_cast<float>(parameters::kCutoff));
    ASSERT_EQ(editor.changes.size(), 1u);
    EXPECT_EQ(editor.changes[0].value, 30.0f);
}

TEST_F(ParameterTest, TranspositionReachesTheOscillator)
{
    // A plain saw through an open filter with the envelopes held open.
    for (auto [index, value] : std::initializer_list<std::pair<int, float>>{
             {0, 0.0f}, {3, 0.505f}, {5, 1.0f}, {11, 0.0f}, {17, 0.0f}, {21, 0.0f}, {24, 0.0f}, {30, 1.0f},
             {32, 0.5f}, {44, 0.0f}, {37, 0.0f}, {39, 1.0f}, {46, 0.0f}}) {
        plugin->setParameter(index, value);
    }
    auto pitchOf = [&](float transpose) {
        plugin->setParameter(parameters::kOsc1Transpose, transpose);
        MidiBlock midi;
        midi.noteOn(0, 57, 127); // 220 Hz
        std::vector<float> all;
        for (int block = 0; block < 40; ++block) {
            MidiBlock none;
            render(block == 0 ? midi : none, 256);
            all.insert(all.end(), left.begin(), left.end());
        }
        MidiBlock release;
        release.noteOff(0, 57);
        render(release, 256);
        return analysis::dominantFrequency(all, 2048, 8192, 44100.0);
    };
    const double unison = pitchOf(0.5f);
    EXPECT_NEAR(unison, 220.0, 1.0);
    EXPECT_NEAR(pitchOf(0.75f), 2.0 * unison, 2.0);   // +12
    EXPECT_NEAR(pitchOf(0.395833f), unison * 0.7491535, 1.0); // -5
}
