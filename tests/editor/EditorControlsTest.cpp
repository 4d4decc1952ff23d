// The controls as a user works them: drags, clicks, the wheel, typing,
// menus, MIDI-learn clicks and dropped files, and what the host is told.

#include "EditorFixture.h"

#include "editor/CaptionMenu.h"
#include "editor/SemitoneField.h"
#include "editor/ValueTransforms.h"
#include "kit/MenuPopup.h"
#include "midilearn/MidiLearnMap.h"
#include "programs/ParameterTable.h"
#include "support/TempFolder.h"

#include <filesystem>

using namespace editortest;

namespace {

using Automation = std::vector<std::pair<int, float>>;

// The buffer starts as zeros, so the result is an empty string if the plugin writes nothing into
// it.
std::string currentName(kestu& plugin)
{
    char name[32] = {};
    plugin.getProgramName(name);
    return name;
}

class EditorControlsTest : public EditorTest {
protected:
    void SetUp() override { ASSERT_TRUE(openEditor()); }

    void TearDown() override
    {
        // The learn map is the process's: leave it empty for the next test.
        plugin->setParameter(parameters::kMidiLearnMode, 1.0f);
    }

    // Brings the plugin and the control to the same value. Ending with takeAutomation() clears
    // every recorded host call, so what a test reads next comes from the user's action alone.
    void show(int tag, float value)
    {
        plugin->setParameter(tag, value);
        idle();
        takeAutomation();
    }

    void controller(int number, int value)
    {
        MidiBlock midi;
        midi.controller(0, number, value);
        plugin->processEvents(midi.list());
        float* nowhere[2] = {nullptr, nullptr};
        plugin->processReplacing(nullptr, nowhere, 16);
    }
};

} // namespace

TEST_F(EditorControlsTest, DraggingAKnobMovesItByThePixelsOverTwoHundredOrAThousandWithShift)
{
    struct Drag {
        int tag;
        int dx, dy;
        unsigned modifiers;
        float expectedChange;
    };
    const Drag drags[] = {
        {parameters::kCutoff, 0, -1, 0, 1.0f / 200},    {parameters::kCutoff, 0, -37, 0, 37.0f / 200}, {parameters::kCutoff, 50, 0, 0, 50.0f / 200},
        {parameters::kCutoff, 0, 60, 0, -60.0f / 200},  {parameters::kOsc1FineTune, 0, -20, 0, 20.0f / 200},  {parameters::kCutoff, 0, -5, kit::kShift, 5.0f / 1000},
        {parameters::kOsc1FineTune, 0, -100, kit::kShift, 100.0f / 1000}, {parameters::kPortamentoSpeed, 30, -30, kit::kShift, 60.0f / 1000},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(testing::Message() << "tag " << drag.tag << " by " << drag.dx << "," << drag.dy);
        show(drag.tag, 0.5f);
        const kit::Point from = centreOf(placement(drag.tag).rect);
        window().drag(from.x, from.y, from.x + drag.dx, from.y + drag.dy, kit::kLeftButton | drag.modifiers);
        idle();
        const float expected = 0.5f + drag.expectedChange;
        EXPECT_NEAR(plugin->getParameter(drag.tag), expected, 1e-6f);
        EXPECT_NEAR(control(drag.tag).value(), expected, 1e-6f);
        const Automation automated = takeAutomation();
        ASSERT_FALSE(automated.empty());
        EXPECT_EQ(automated.back().first, drag.tag);
        EXPECT_FLOAT_EQ(automated.back().second, plugin->getParameter(drag.tag));
    }
}

TEST_F(EditorControlsTest, ADragPastTheEndStopsThere)
{
    show(parameters::kVolume, 0.9f);
    const kit::Point from = centreOf(placement(parameters::kVolume).rect);
    window().drag(from.x, from.y, from.x, from.y - 150);
    idle();
    EXPECT_EQ(plugin->getParameter(parameters::kVolume), 1.0f);
}

TEST_F(EditorControlsTest, ControlClickSetsEveryKnobToItsKindsDefault)
{
    int knobs = 0;
    for (const layout::ParameterControl& placed : layout::parameterControls) {
        if (placed.kind != layout::ControlKind::knob && placed.kind != layout::ControlKind::bipolarKnob)
            continue;
        ++knobs;
        SCOPED_TRACE(placed.tag);
        const float editorDefault = parameters::table[static_cast<std::size_t>(placed.tag)].editorDefault;
        show(placed.tag, 0.37f);
        const kit::Point at = centreOf(placed.rect);
        window().click(at.x, at.y, kit::kLeftButton | kit::kControl);
        idle();
        EXPECT_EQ(plugin->getParameter(placed.tag), editorDefault);
        if (placed.kind == layout::ControlKind::bipolarKnob) {
            EXPECT_EQ(editorDefault, 0.5f);
        }
        EXPECT_EQ(takeAutomation(), (Automation{{placed.tag, editorDefault}}));
    }
    EXPECT_EQ(knobs, 39);

    // Control with Shift is a fine drag's start, not the default.
    show(parameters::kDcfRelease, 0.37f);
    const kit::Point at = centreOf(placement(parameters::kDcfRelease).rect);
    window().click(at.x, at.y, kit::kLeftButton | kit::kControl | kit::kShift);
    idle();
    EXPECT_EQ(plugin->getParameter(parameters::kDcfRelease), 0.37f);
}

TEST_F(EditorControlsTest, TheWheelTurnsKnobsByATenthOrAHundredthWithShiftAndNothingElse)
{
    show(parameters::kCutoff, 0.5f);
    const kit::Point knob = centreOf(placement(parameters::kCutoff).rect);
    window().wheel(knob.x, knob.y, 1.0f);
    idle();
    EXPECT_FLOAT_EQ(plugin->getParameter(parameters::kCutoff), 0.6f);
    window().wheel(knob.x, knob.y, -3.0f, kit::kShift);
    idle();
    EXPECT_FLOAT_EQ(plugin->getParameter(parameters::kCutoff), 0.57f);
    EXPECT_EQ(takeAutomation().size(), 2u);

    // The wheel turns a knob in learn mode too.
    plugin->setParameter(parameters::kMidiLearnMode, 0.25f);
    window().wheel(knob.x, knob.y, -1.0f);
    idle();
    EXPECT_FLOAT_EQ(plugin->getParameter(parameters::kCutoff), 0.47f);
    plugin->setParameter(parameters::kMidiLearnMode, 0.0f);
    takeAutomation();

    // Switches, fields and menus ignore it.
    for (int tag : {parameters::kOsc1On, parameters::kOsc1Transpose, parameters::kOsc1Waveform}) {
        const float before = plugin->getParameter(tag);
        const kit::Point at = centreOf(placement(tag).rect);
        window().wheel(at.x, at.y, 1.0f);
        idle();
        EXPECT_EQ(plugin->getParameter(tag), before) << tag;
    }
    EXPECT_TRUE(takeAutomation().empty());
}

TEST_F(EditorControlsTest, AnLedSwitchesOnlyWhenItsLitAreaIsClicked)
{
    struct Click {
        int x, y; // relative to the switch
        unsigned buttons;
        bool toggles;
    };
    const Click clicks[] = {
        {2, 10, kit::kLeftButton, false}, {4, 4, kit::kLeftButton, true},   {31, 21, kit::kLeftButton, true},
        {32, 10, kit::kLeftButton, false}, {10, 22, kit::kLeftButton, false}, {3, 3, kit::kLeftButton, false},
        {16, 12, kit::kRightButton, false}, {16, 12, kit::kMiddleButton, false},
    };
    const kit::PixelRect led = placement(parameters::kNoiseOn).rect;
    for (const Click& click : clicks) {
        SCOPED_TRACE(testing::Message() << click.x << "," << click.y << " buttons " << click.buttons);
        show(parameters::kNoiseOn, 0.0f);
        window().click(led.left + click.x, led.top + click.y, click.buttons);
        idle();
        EXPECT_EQ(plugin->getParameter(parameters::kNoiseOn), click.toggles ? 1.0f : 0.0f);
        const Automation expected = click.toggles ? Automation{{parameters::kNoiseOn, 1.0f}} : Automation{};
        EXPECT_EQ(takeAutomation(), expected);
    }
    // And back off; in learn mode it still switches.
    plugin->setParameter(parameters::kMidiLearnMode, 0.25f);
    show(parameters::kNoiseOn, 1.0f);
    window().click(led.left + 16, led.top + 12);
    idle();
    EXPECT_EQ(plugin->getParameter(parameters::kNoiseOn), 0.0f);
    EXPECT_EQ(takeAutomation(), (Automation{{parameters::kNoiseOn, 0.0f}}));
}

TEST_F(EditorControlsTest, TypingIntoASemitoneFieldSendsTheClampedNumberAndShowsWhatThePluginMadeOfIt)
{
    struct Typed {
        const char* text;
        float sent;
        const char* shown;
    };
    const Typed cases[] = {
        {"30", 1.0f, "24"},
        {"-30", 0.0f, "-24"},
        {"abc", 0.5f, "0"},
        {"2.7", static_cast<float>(2.7 / 48.0 + 0.5), "3"},
        {"-7", static_cast<float>(-7.0 / 48.0 + 0.5), "-7"},
        {"+12", 0.75f, "12"},
        {"1e1", static_cast<float>(10.0 / 48.0 + 0.5), "10"},
        {"2.5", static_cast<float>(2.5 / 48.0 + 0.5), "2"},
    };
    for (int tag : {parameters::kOsc1Transpose, parameters::kOsc3BendRange}) {
        for (const Typed& typed : cases) {
            SCOPED_TRACE(testing::Message() << "tag " << tag << " typed " << typed.text);
            show(tag, 0.5f);
            typeInto(tag, typed.text);
            EXPECT_EQ(takeAutomation(), (Automation{{tag, typed.sent}}));
            auto& field = control<SemitoneField>(tag);
            EXPECT_EQ(field.text(), typed.shown);
            EXPECT_EQ(field.displayText(), typed.shown);
        }
    }
}

TEST_F(EditorControlsTest, ASemitoneFieldShowsTheNearestWholeStepOfItsValue)
{
    // One semitone stored as a float lies a little below 0.5 + 1/48.
    closeEditor();
    plugin->setParameter(parameters::kOsc3Transpose, 0.5f + 1.0f / 48.0f);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(control<SemitoneField>(parameters::kOsc3Transpose).displayText(), "1");
    show(parameters::kOsc3Transpose, 0.5f - 5.0f / 48.0f);
    EXPECT_EQ(control<SemitoneField>(parameters::kOsc3Transpose).displayText(), "-5");
    show(parameters::kOsc3Transpose, 0.5f + 1.0f / 48.0f);
    EXPECT_EQ(control<SemitoneField>(parameters::kOsc3Transpose).displayText(), "1");
}

// A value between two entries (host automation, a swept controller) shows
// the entry the synth plays for it: any waveform value but 0 plays the
// pulse, an LFO value that is no entry plays the last one, while the
// velocity curve takes the nearest entry.
TEST_F(EditorControlsTest, AParameterMenuShowsTheEntryTheSynthPlaysForTheValueItIsSent)
{
    struct Sent {
        int tag;
        float value;
        int entry;
    };
    const Sent cases[] = {{parameters::kOsc1Waveform, 0.015f, 1}, {parameters::kOsc1Waveform, 0.004f, 1}, {parameters::kOsc1Waveform, 0.7f, 1},  {parameters::kOscLfoWaveform, 0.045f, 4}, {parameters::kOscLfoWaveform, 0.0149f, 4}, {parameters::kOscLfoWaveform, 0.0f, 0},
                          {parameters::kOscLfoWaveform, 0.02f, 2}, {parameters::kVelocityCurve, 0.025f, 2}, {parameters::kVelocityCurve, 0.0f, 0}, {parameters::kDcfLfoWaveform, 1.0f, 4}};
    for (const Sent& sent : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << sent.tag << " value " << sent.value);
        show(sent.tag, sent.value);
        EXPECT_EQ(control<CaptionMenu>(sent.tag).currentIndex(), sent.entry);
    }
}

TEST_F(EditorControlsTest, ChoosingAMenuEntrySendsItsIndexOverAHundred)
{
    show(parameters::kOscLfoWaveform, 0.0f);
    const kit::Point menu = centreOf(placement(parameters::kOscLfoWaveform).rect);
    window().click(menu.x, menu.y);
    idle();
    auto* popup = dynamic_cast<kit::MenuPopup*>(editor->getFrame()->popup());
    ASSERT_NE(popup, nullptr);
    kit::headless::HeadlessWindow* popupWindow = window().lastPopup();
    ASSERT_NE(popupWindow, nullptr);
    // It opens over the menu, its top-left at the menu's.
    EXPECT_EQ(popupWindow->x(), placement(parameters::kOscLfoWaveform).rect.left);
    EXPECT_EQ(popupWindow->y(), placement(parameters::kOscLfoWaveform).rect.top);
    const kit::Rect entry = popup->entryRect(3);
    popupWindow->click(entry.left + 2, (entry.top + entry.bottom) / 2);
    idle();
    EXPECT_EQ(takeAutomation(), (Automation{{parameters::kOscLfoWaveform, 0.03f}}));
    EXPECT_EQ(control<CaptionMenu>(parameters::kOscLfoWaveform).currentIndex(), 3);
    EXPECT_FLOAT_EQ(control<CaptionMenu>(parameters::kOscLfoWaveform).parameterValue(), 0.03f);
}

TEST_F(EditorControlsTest, InLearnModeAClickNamesTheParameterInsteadOfChangingIt)
{
    show(parameters::kCutoff, 0.25f);
    show(parameters::kResonance, 0.25f);
    plugin->setParameter(parameters::kMidiLearnMode, 0.25f);
    const kit::Point cutoff = centreOf(placement(parameters::kCutoff).rect);
    const kit::Point resonance = centreOf(placement(parameters::kResonance).rect);

    // Left click: the next controller moved is bound to the cutoff.
    window().drag(cutoff.x, cutoff.y, cutoff.x, cutoff.y - 40);
    idle();
    EXPECT_EQ(plugin->getParameter(parameters::kCutoff), 0.25f);
    EXPECT_TRUE(takeAutomation().empty());
    controller(21, 127);
    EXPECT_EQ(plugin->getParameter(parameters::kCutoff), 1.0f);
    idle();
    EXPECT_EQ(control(parameters::kCutoff).value(), 1.0f);

    // The middle button alone does nothing at all.
    window().click(resonance.x, resonance.y, kit::kMiddleButton);
    idle();
    controller(22, 127);
    EXPECT_EQ(plugin->getParameter(parameters::kResonance), 0.25f);

    // Right click forgets the cutoff's controller.
    window().click(cutoff.x, cutoff.y, kit::kRightButton);
    idle();
    controller(21, 0);
    EXPECT_EQ(plugin->getParameter(parameters::kCutoff), 1.0f);

    // Fields and menus take part too.
    const kit::Point field = centreOf(placement(parameters::kOsc1BendRange).rect);
    window().click(field.x, field.y);
    idle();
    EXPECT_FALSE(control<SemitoneField>(parameters::kOsc1BendRange).isEditing());
    controller(23, 127);
    EXPECT_EQ(plugin->getParameter(parameters::kOsc1BendRange), 1.0f);
    const kit::Point menu = centreOf(placement(parameters::kOsc3Waveform).rect);
    window().click(menu.x, menu.y);
    idle();
    EXPECT_EQ(editor->getFrame()->popup(), nullptr);
    controller(24, 127);
    EXPECT_EQ(plugin->getParameter(parameters::kOsc3Waveform), 1.0f);
    idle();
    EXPECT_EQ(control<CaptionMenu>(parameters::kOsc3Waveform).currentIndex(), 1);

    // Learning off: clicks work the controls again.
    plugin->setParameter(parameters::kMidiLearnMode, 0.0f);
    window().click(cutoff.x, cutoff.y, kit::kLeftButton | kit::kControl);
    idle();
    EXPECT_EQ(plugin->getParameter(parameters::kCutoff), 0.5f);
}

TEST_F(EditorControlsTest, ADroppedProgramOrBankFileLoadsByItsExactExtension)
{
    testsupport::TempFolder folder;
    const std::string bank = folder.file("bank.fxb");
    const std::string program = folder.file("lead.fxp");
    const std::string original = currentName(*plugin);
    plugin->setProgramName(const_cast<char*>("From the bank"));
    plugin->synth().saveProgram(bank, false);
    plugin->setProgramName(const_cast<char*>("From the program"));
    plugin->synth().saveProgram(program, true);
    plugin->setProgramName(const_cast<char*>(original.c_str()));
    for (const char* copy : {"bank.FXB", "x.fxp.txt", "noextension"})
        std::filesystem::copy_file(bank, folder.file(copy));

    const kit::Point at{300, 300};
    for (const char* ignored : {"bank.FXB", "x.fxp.txt", "noextension", "missing.fxb"}) {
        window().drop(at.x, at.y, {folder.file(ignored)});
        idle();
        EXPECT_EQ(currentName(*plugin), original) << ignored;
    }

    window().drop(at.x, at.y, {bank});
    idle();
    EXPECT_EQ(currentName(*plugin), "From the bank");
    EXPECT_EQ(control<kit::TextEdit>(63).text(), "From the bank");

    // Of several files only the first counts.
    plugin->setProgramName(const_cast<char*>(original.c_str()));
    window().drop(at.x, at.y, {program, bank});
    idle();
    EXPECT_EQ(currentName(*plugin), "From the program");
    window().drop(at.x, at.y, {folder.file("x.fxp.txt"), bank});
    idle();
    EXPECT_EQ(currentName(*plugin), "From the program");
}

TEST_F(EditorControlsTest, PreviousAndNextStepThroughTheProgramsAndStopAtTheEnds)
{
    const kit::Point previous = centreOf(layout::program::previousButton);
    const kit::Point next = centreOf(layout::program::nextButton);
    auto displayRefreshes = [&] { return host.count(vst::audioMasterUpdateDisplay); };

    host.calls.clear();
    window().click(previous.x, previous.y);
    idle();
    EXPECT_EQ(plugin->getProgram(), 0);
    EXPECT_EQ(displayRefreshes(), 1);

    window().click(next.x, next.y);
    window().click(next.x, next.y);
    idle();
    EXPECT_EQ(plugin->getProgram(), 2);
    EXPECT_EQ(control<kit::TextEdit>(63).text(), currentName(*plugin));
    EXPECT_EQ(control<CaptionMenu>(64).currentIndex(), 2);
    EXPECT_EQ(control(65).value(), 0.0f);
    EXPECT_EQ(control(66).value(), 0.0f);

    plugin->synth().selectProgramNumber(63);
    host.calls.clear();
    window().click(next.x, next.y);
    idle();
    EXPECT_EQ(plugin->getProgram(), 63);
    EXPECT_EQ(displayRefreshes(), 1);
}

// Selecting and renaming are checked in both directions: list to plugin through the popup, and
// plugin to list through the typed and the host's names. The 64 entries at 16 a column make the 4
// columns expected of the popup.
TEST_F(EditorControlsTest, TheProgramListSelectsAndFollowsRenames)
{
    auto& list = control<CaptionMenu>(64);
    ASSERT_EQ(list.entryCount(), 64);
    EXPECT_EQ(list.entriesPerColumn(), 16);
    EXPECT_TRUE(list.checksCurrent());
    for (int i = 0; i < 64; ++i) {
        char name[32] = {};
        plugin->getProgramNameIndexed(0, i, name);
        EXPECT_EQ(list.entry(i), name);
    }

    const kit::Point at = centreOf(layout::program::list);
    window().click(at.x, at.y);
    idle();
    auto* popup = dynamic_cast<kit::MenuPopup*>(editor->getFrame()->popup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->layout().columns, 4);
    const kit::Rect entry = popup->entryRect(37);
    window().lastPopup()->click(entry.left + 3, (entry.top + entry.bottom) / 2);
    idle();
    EXPECT_EQ(plugin->getProgram(), 37);
    EXPECT_EQ(list.currentIndex(), 37);
    EXPECT_EQ(control<kit::TextEdit>(63).text(), currentName(*plugin));

    // The name field's place comes from layout::program, so typeInto() is given the rectangle
    // instead of a tag. The rename must change the entry but keep 37 selected.
    typeInto(layout::program::nameField, "Renamed in place");
    EXPECT_EQ(currentName(*plugin), "Renamed in place");
    EXPECT_EQ(list.entry(37), "Renamed in place");
    EXPECT_EQ(list.currentIndex(), 37);
    EXPECT_EQ(control<kit::TextEdit>(63).text(), "Renamed in place");

    // A rename from elsewhere (the host) rebuilds the list too.
    plugin->setProgramName(const_cast<char*>("Host named this one"));
    idle();
    EXPECT_EQ(list.entry(37), "Host named this one");
}
