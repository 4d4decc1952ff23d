// Every edit the user makes is one gesture for the host: begin, the values,
// end. Hosts record touch automation and undo steps from these brackets.

#include "EditorFixture.h"

#include "kit/MenuPopup.h"

#include <functional>
#include <string>

using namespace editortest;

namespace {

// The host's view of one edit: 'B' begin, 'V' a value, 'E' end, each with its index.
std::string gestureOf(const FakeHost& host)
{
    std::string seen;
    char last = 0;
    for (const auto& call : host.calls) {
        const char mark = call.opcode == vst::audioMasterBeginEdit ? 'B'
                          : call.opcode == vst::audioMasterEndEdit ? 'E'
                          : call.opcode == vst::audioMasterAutomate ? 'V'
                                                                    : 0;
        if (mark == 0)
            continue;
        // Repeated values of a drag fold into one, so the shape reads B V E.
        if (mark == 'V' && last == 'V')
            continue;
        last = mark;
        seen += mark;
        seen += std::to_string(call.index);
    }
    return seen;
}

class EditorGestureTest : public EditorTest {
protected:
    void SetUp() override { ASSERT_TRUE(openEditor()); }

    void show(int tag, float value)
    {
        plugin->setParameter(tag, value);
        idle();
        host.calls.clear();
    }

    void chooseMenuEntry(int tag, int entry)
    {
        const kit::Point menu = centreOf(placement(tag).rect);
        window().click(menu.x, menu.y);
        idle();
        auto* popup = dynamic_cast<kit::MenuPopup*>(editor->getFrame()->popup());
        ASSERT_NE(popup, nullptr);
        const kit::Rect rect = popup->entryRect(entry);
        window().lastPopup()->click(rect.left + 2, (rect.top + rect.bottom) / 2);
        idle();
    }
};

} // namespace

TEST_F(EditorGestureTest, EachKindOfEditIsOneGestureAroundItsValues)
{
    struct Edit {
        const char* what;
        int tag;
        float from;
        std::function<void()> act;
    };
    const Edit edits[] = {
        {"a drag", parameters::kCutoff, 0.5f,
         [this] {
             const kit::Point at = centreOf(placement(parameters::kCutoff).rect);
             window().drag(at.x, at.y, at.x, at.y - 40, kit::kLeftButton, 8);
         }},
        {"a fine drag", parameters::kOsc1FineTune, 0.5f,
         [this] {
             const kit::Point at = centreOf(placement(parameters::kOsc1FineTune).rect);
             window().drag(at.x, at.y, at.x + 30, at.y, kit::kLeftButton | kit::kShift, 6);
         }},
        {"the wheel", parameters::kCutoff, 0.5f,
         [this] {
             const kit::Point at = centreOf(placement(parameters::kCutoff).rect);
             window().wheel(at.x, at.y, 1.0f);
         }},
        {"control-click to the default", parameters::kResonance, 0.37f,
         [this] {
             const kit::Point at = centreOf(placement(parameters::kResonance).rect);
             window().click(at.x, at.y, kit::kLeftButton | kit::kControl);
         }},
        {"a switch", parameters::kNoiseOn, 0.0f,
         [this] {
             const kit::PixelRect led = placement(parameters::kNoiseOn).rect;
             window().click(led.left + 16, led.top + 12);
         }},
        {"a typed semitone", parameters::kOsc1Transpose, 0.5f, [this] { typeInto(parameters::kOsc1Transpose, "7"); }},
        {"a menu entry", parameters::kOscLfoWaveform, 0.0f, [this] { chooseMenuEntry(parameters::kOscLfoWaveform, 3); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        show(edit.tag, edit.from);
        edit.act();
        idle();
        const std::string tag = std::to_string(edit.tag);
        EXPECT_EQ(gestureOf(host), "B" + tag + "V" + tag + "E" + tag);
    }
}

TEST_F(EditorGestureTest, ADragHoldsItsGestureOpenUntilTheButtonIsLetGo)
{
    show(parameters::kCutoff, 0.5f);
    const kit::Point at = centreOf(placement(parameters::kCutoff).rect);
    window().mouseDown(at.x, at.y);
    window().mouseMove(at.x, at.y - 10, kit::kLeftButton);
    window().mouseMove(at.x, at.y - 20, kit::kLeftButton);
    idle();
    EXPECT_EQ(gestureOf(host), "B30V30");
    window().mouseUp(at.x, at.y - 25);
    idle();
    EXPECT_EQ(gestureOf(host), "B30V30E30");
}

TEST_F(EditorGestureTest, ProgramChangesAreNoGestures)
{
    show(parameters::kCutoff, 0.5f);
    const kit::Point next = centreOf(layout::program::nextButton);
    window().click(next.x, next.y);
    idle();
    EXPECT_EQ(plugin->getProgram(), 1);
    EXPECT_EQ(host.count(vst::audioMasterBeginEdit), 0);
    EXPECT_EQ(host.count(vst::audioMasterEndEdit), 0);
}
