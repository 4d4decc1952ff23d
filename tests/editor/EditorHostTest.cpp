// The editor as the host sees it: its flag and rectangle, opening, closing
// and idling, the keys and the wheel it is handed.

#include "EditorFixture.h"

#include "editor/EditorFrame.h"

using namespace editortest;

namespace {

// These two codes identify the wheel message: the vendor code travels as the dispatcher's index,
// the message code as its value, and the distance turned as opt.
constexpr vst::VstInt32 wheelVendor = vst::fourCharCode('s', 't', 'C', 'A');
constexpr vst::VstInt32 wheelMessage = vst::fourCharCode('W', 'h', 'e', 'e');

std::string currentName(kestu& plugin)
{
    char name[32] = {};
    plugin.getProgramName(name);
    return name;
}

std::unique_ptr<kit::NativeWindow> noWindow(void*, int, int, kit::WindowListener&)
{
    return nullptr;
}

} // namespace

// The window is 633 by 480, but the rectangle's right and bottom are 632 and 479. The rectangle is
// asked for before the editor opens, so it cannot depend on a window.
TEST_F(EditorTest, HostSeesAnEditorOfTheBackgroundsSizeLessOnePixel)
{
    EXPECT_NE(plugin->getAeffect()->flags & vst::effFlagsHasEditor, 0);
    vst::ERect* rect = nullptr;
    ASSERT_EQ(dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 479);
    EXPECT_EQ(rect->right, 632);

    ASSERT_TRUE(openEditor());
    EXPECT_EQ(window().width(), 633);
    EXPECT_EQ(window().height(), 480);
    EXPECT_EQ(window().parent(), parentWindow());
}

TEST_F(EditorTest, EveryParameterButTheMarkerHasItsControlWhereTheLayoutSays)
{
    ASSERT_TRUE(openEditor());
    for (int tag = 0; tag < 62; ++tag) {
        const layout::ParameterControl* placed = layout::controlFor(tag);
        // Tag 60 is the one parameter without a control; the layout and the editor must agree on
        // that, both answering null.
        if (tag == 60) {
            EXPECT_EQ(placed, nullptr);
            EXPECT_EQ(editor->control(tag), nullptr);
            continue;
        }
        ASSERT_NE(placed, nullptr) << tag;
        EXPECT_EQ(control(tag).rect(), kit::Rect::from(placed->rect)) << tag;
        EXPECT_EQ(control(tag).tag(), tag);
    }
    for (int tag : {63, 64, 65, 66, 67, 68, 71})
        EXPECT_NE(editor->control(tag), nullptr) << tag;
}

TEST_F(EditorTest, WithoutAWindowSystemOpenAnswersZeroAndNothingFails)
{
    kit::setWindowFactory(&noWindow);
    EXPECT_EQ(dispatch(vst::effEditOpen, 0, 0, parentWindow()), 0);
    EXPECT_FALSE(editor->isOpen());
    idle();
    plugin->setParameter(parameters::kCutoff, 0.2f);
    closeEditor();
    kit::headless::install();
    EXPECT_TRUE(openEditor());
}

TEST_F(EditorTest, ChangesWhileClosedAreShownOnTheNextOpen)
{
    plugin->setParameter(parameters::kCutoff, 0.9f);
    idle();
    ASSERT_TRUE(openEditor());
    EXPECT_FLOAT_EQ(control(parameters::kCutoff).value(), 0.9f);

    closeEditor();
    EXPECT_FALSE(editor->isOpen());
    plugin->setParameter(parameters::kCutoff, 0.1f);
    plugin->setParameter(parameters::kOsc1Waveform, 0.01f);
    plugin->setProgramName(const_cast<char*>("Renamed"));
    idle();
    ASSERT_TRUE(openEditor());
    idle();
    EXPECT_FLOAT_EQ(control(parameters::kCutoff).value(), 0.1f);
    EXPECT_EQ(control<kit::OptionMenu>(0).currentIndex(), 1);
    EXPECT_EQ(control<kit::TextEdit>(63).text(), "Renamed");
}

TEST_F(EditorTest, ReopeningShowsTheSamePicture)
{
    ASSERT_TRUE(openEditor());
    plugin->setParameter(parameters::kCutoff, 0.77f);
    plugin->setParameter(parameters::kOsc1On, 0.0f);
    plugin->setParameter(parameters::kOscLfoWaveform, 0.03f);
    plugin->setParameter(parameters::kOsc2Transpose, 0.5f + 7.0f / 48.0f);
    idle();
    const std::vector<std::uint32_t> before = picture();

    closeEditor();
    EXPECT_EQ(kit::headless::lastWindow(), nullptr);
    ASSERT_TRUE(openEditor());
    idle();
    EXPECT_EQ(picture(), before);
}

TEST_F(EditorTest, HostKeysCopyAndPasteTheProgramWithControlAlone)
{
    const std::string first = currentName(*plugin);
    EXPECT_EQ(dispatch(vst::effEditKeyDown, 'c', 0, nullptr, vst::MODIFIER_CONTROL), 0) << "closed";

    ASSERT_TRUE(openEditor());
    EXPECT_EQ(dispatch(vst::effEditKeyDown, 'c', 0, nullptr, vst::MODIFIER_CONTROL), 1);
    plugin->synth().selectProgramNumber(5);
    ASSERT_NE(currentName(*plugin), first);
    // Shift with Control is not the shortcut, nor is a plain "v".
    EXPECT_EQ(dispatch(vst::effEditKeyDown, 'V', 0, nullptr, vst::MODIFIER_CONTROL | vst::MODIFIER_SHIFT), 0);
    EXPECT_EQ(dispatch(vst::effEditKeyDown, 'v', 0, nullptr, 0), 0);
    EXPECT_NE(currentName(*plugin), first);
    EXPECT_EQ(dispatch(vst::effEditKeyDown, 'V', 0, nullptr, vst::MODIFIER_CONTROL), 1);
    EXPECT_EQ(currentName(*plugin), first);
    EXPECT_EQ(plugin->getProgram(), 5);
    idle();
    EXPECT_EQ(control<kit::TextEdit>(63).text(), first);
    EXPECT_EQ(dispatch(vst::effEditKeyDown, 'x', 0, nullptr, vst::MODIFIER_CONTROL), 0);
}

TEST_F(EditorTest, WindowKeysCopyAndPasteTheProgramButNotWhileAFieldIsEdited)
{
    ASSERT_TRUE(openEditor());
    const std::string first = currentName(*plugin);
    window().type("c", kit::kControl);
    idle();
    plugin->synth().selectProgramNumber(9);
    window().type("c", kit::kControl | kit::kShift);
    window().type("v", kit::kControl);
    idle();
    EXPECT_EQ(currentName(*plugin), first);

    // Typed into the name field, the same keys are the field's.
    plugin->synth().selectProgramNumber(10);
    const std::string tenth = currentName(*plugin);
    const kit::Point name = centreOf(layout::program::nameField);
    window().click(name.x, name.y);
    window().type("v", kit::kControl);
    window().key(kit::Key::kEscape);
    idle();
    EXPECT_EQ(currentName(*plugin), tenth);
}

TEST_F(EditorTest, TheHostsWheelTurnsTheKnobUnderTheMouse)
{
    ASSERT_TRUE(openEditor());
    plugin->setParameter(parameters::kResonance, 0.5f);
    idle();
    // Before the mouse was ever seen there is nothing under it.
    EXPECT_EQ(dispatch(vst::effVendorSpecific, wheelVendor, wheelMessage, nullptr, 1.0f), 0);

    const kit::Point knob = centreOf(placement(parameters::kResonance).rect);
    window().mouseMove(knob.x, knob.y);
    idle();
    takeAutomation();
    EXPECT_EQ(dispatch(vst::effVendorSpecific, wheelVendor, wheelMessage, nullptr, 2.0f), 1);
    EXPECT_FLOAT_EQ(plugin->getParameter(parameters::kResonance), 0.7f);
    EXPECT_EQ(takeAutomation(), (std::vector<std::pair<int, float>>{{parameters::kResonance, plugin->getParameter(parameters::kResonance)}}));
    EXPECT_EQ(dispatch(vst::effVendorSpecific, wheelVendor, wheelMessage + 1, nullptr, 1.0f), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(parameters::kResonance), 0.7f);
}
