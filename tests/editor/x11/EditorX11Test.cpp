// The editor in a real X window: embedded by a host in a parent window of
// its own on a private server, worked with real input through XTest, and
// showing the same pixels the headless frame draws for the same state.

// GoogleTest and the kit's names before any X header (see EmbeddingHost.h).
#include <gtest/gtest.h>

#include "support/AttachedEditor.h"
#include "editor/ControlLayout.h"
#include "editor/Editor.h"
#include "editor/SemitoneField.h"
#include "kit/MenuPopup.h"
#include "kit/OptionMenu.h"
#include "kit/TextEdit.h"
#include "kit/headless/HeadlessWindow.h"
#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/XvfbServer.h"
#include "vst2/kestu.h"
#include "support/FakeHost.h"

#include <X11/keysym.h>

#include <memory>
#include <sstream>

namespace {

using kit::testing::EmbeddingHost;
using kit::testing::XvfbServer;

// Serves both as the area read back from the server and as the area compared, so no pixel of the
// editor is left out.
const kit::PixelRect wholeEditor{0, 0, layout::backgroundWidth, layout::backgroundHeight};

kit::Point centreOf(const kit::PixelRect& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The array starts zeroed, so a name shorter than it ends in a null even if only its characters
// are written.
std::string currentName(kestu& plugin)
{
    char name[32] = {};
    plugin.getProgramName(name);
    return name;
}

class EditorX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::installed())
            GTEST_SKIP() << "Xvfb is not installed; the x11 tests need it (scripts/setup.sh --tests)";
        server = XvfbServer::start();
        ASSERT_TRUE(server) << "Xvfb did not start";
        server->makeDefault();
        x = EmbeddingHost::open();
        ASSERT_TRUE(x) << "no connection to " << server->displayName() << " with XTest";

        kit::setWindowFactory(nullptr); // the system's windows
        plugin = std::make_unique<kestu>(&FakeHost::callback);
        editor = attachTestEditor(*plugin);
        vst::AEffect* effect = plugin->getAeffect();
        ASSERT_EQ(effect->dispatcher(effect, vst::effEditOpen, 0, 0, x->parentHandle(), 0.0f), 1);
        editorWindow = x->embeddedWindow();
        ASSERT_NE(editorWindow, 0u);
        ASSERT_TRUE(showsSameAsHeadless()) << differences.str();
    }

    void TearDown() override
    {
        if (plugin) {
            vst::AEffect* effect = plugin->getAeffect();
            effect->dispatcher(effect, vst::effEditClose, 0, 0, nullptr, 0.0f);
        }
        // The plug-in goes while its server still runs, and before the error count is read, so
        // errors made while closing are counted too.
        plugin.reset();
        if (x) {
            EXPECT_EQ(EmbeddingHost::errorsSeen(), 0) << "the editor's X errors reached the host";
        }
        x.reset();
        server.reset();
    }

    void idle()
    {
        vst::AEffect* effect = plugin->getAeffect();
        effect->dispatcher(effect, vst::effEditIdle, 0, 0, nullptr, 0.0f);
    }

    // False means that the time limit passed before the condition held. Input travels through the
    // server, so tests wait with this instead of checking once.
    bool idleUntil(const std::function<bool()>& done) { return EmbeddingHost::pumpUntil([&] { idle(); }, done); }

    // What a second instance in the same state draws without a window system.
    std::vector<std::uint32_t> headlessPicture()
    {
        std::vector<std::uint32_t> picture;
        {
            FakeHost otherHost;
            kestu other(&FakeHost::callback);
            auto* otherEditor = attachTestEditor(other);
            other.setProgram(plugin->getProgram());
            for (int index = 0; index < kestu::parameterCount; ++index)
                other.setParameter(index, plugin->getParameter(index));
            std::string name = currentName(*plugin);
            other.setProgramName(name.data());

            kit::headless::install();
            static int parent;
            otherEditor->open(&parent);
            otherEditor->idle();
            picture = kit::headless::lastWindow()->picture();
            otherEditor->close();
            kit::setWindowFactory(nullptr);
        }
        FakeHost::current() = &host;
        return picture;
    }

    // Waits until the server shows what the headless frame draws.
    bool showsSameAsHeadless()
    {
        // Taken once, before the wait, so the plug-in's state must have settled already; callers
        // first wait for the parameter or program they changed.
        const std::vector<std::uint32_t> expected = headlessPicture();
        const kit::PixelView view{expected.data(), layout::backgroundWidth, layout::backgroundHeight,
                                  layout::backgroundWidth};
        kit::testing::PixelDifference difference;
        const bool same = idleUntil([&] {
            // Assigned on each poll, so after a timeout the message describes the last picture
            // seen.
            difference = kit::testing::comparePixels(view, wholeEditor, x->readPixels(editorWindow, wholeEditor));
            return difference.count == 0;
        });
        differences.str("");
        differences << difference.count << " pixels differ, the first at " << difference.firstX
                                           << "," << difference.firstY << ": " << std::hex << difference.actual
                                           << " instead of " << difference.expected;
        return same;
    }

    void pointAt(const kit::Point& p) { x->movePointer(editorWindow, p.x, p.y); }

    // Declared before the plug-in and so destroyed after it, because the plug-in calls back into
    // it.
    FakeHost host;
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<EmbeddingHost> x;
    std::unique_ptr<kestu> plugin;
    Editor* editor = nullptr;
    std::uintptr_t editorWindow = 0;
    std::ostringstream differences;
};

} // namespace

TEST_F(EditorX11Test, ARealDragWheelClickAndTypingWorkTheControls)
{
    // Drag the cutoff knob 40 pixels up.
    plugin->setParameter(parameters::kCutoff, 0.5f);
    const kit::Point cutoff = centreOf(layout::controlFor(parameters::kCutoff)->rect);
    pointAt(cutoff);
    x->pressButton(1);
    pointAt({cutoff.x, cutoff.y - 20});
    pointAt({cutoff.x, cutoff.y - 40});
    x->releaseButton(1);
    ASSERT_TRUE(idleUntil([&] { return plugin->getParameter(parameters::kCutoff) >= 0.7f; })) << plugin->getParameter(parameters::kCutoff);
    EXPECT_NEAR(plugin->getParameter(parameters::kCutoff), 0.7f, 1e-6f);
    EXPECT_GT(host.count(vst::audioMasterAutomate), 0);

    // Two notches of the wheel down on the resonance.
    plugin->setParameter(parameters::kResonance, 0.5f);
    pointAt(centreOf(layout::controlFor(parameters::kResonance)->rect));
    x->clickButton(5);
    x->clickButton(5);
    ASSERT_TRUE(idleUntil([&] { return plugin->getParameter(parameters::kResonance) < 0.35f; })) << plugin->getParameter(parameters::kResonance);
    EXPECT_NEAR(plugin->getParameter(parameters::kResonance), 0.3f, 1e-6f);

    // An LED on its lit part.
    const float noise = plugin->getParameter(parameters::kNoiseOn);
    const kit::PixelRect led = layout::controlFor(parameters::kNoiseOn)->rect;
    pointAt({led.left + 16, led.top + 12});
    x->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return plugin->getParameter(parameters::kNoiseOn) != noise; }));

    // Typing into a semitone field.
    pointAt(centreOf(layout::controlFor(parameters::kOsc2Transpose)->rect));
    x->clickButton(1);
    x->tapKey(XK_minus);
    x->tapKey(XK_3);
    x->tapKey(XK_0);
    x->tapKey(XK_Return);
    ASSERT_TRUE(idleUntil([&] { return plugin->getParameter(parameters::kOsc2Transpose) == 0.0f; })) << plugin->getParameter(parameters::kOsc2Transpose);
    ASSERT_TRUE(idleUntil([&] { return static_cast<SemitoneField*>(editor->control(parameters::kOsc2Transpose))->text() == "-24"; }));

    EXPECT_TRUE(showsSameAsHeadless()) << differences.str();
}

TEST_F(EditorX11Test, TheProgramSectionAnswersRealClicksAndKeys)
{
    const std::string first = currentName(*plugin);
    pointAt({300, 300});
    x->tapKey(XK_c, {XK_Control_L});
    pointAt(centreOf(layout::program::nextButton));
    x->clickButton(1);
    x->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return plugin->getProgram() == 2; })) << plugin->getProgram();
    // If both programs had the same name, the paste below would seem to work without doing
    // anything.
    ASSERT_NE(currentName(*plugin), first);
    pointAt({300, 300});
    x->tapKey(XK_v, {XK_Control_L});
    ASSERT_TRUE(idleUntil([&] { return currentName(*plugin) == first; })) << currentName(*plugin);
    // Pasting overwrites the selected program and leaves the selection where it was.
    EXPECT_EQ(plugin->getProgram(), 2);

    // The program list pops up in a window of its own and takes a click.
    pointAt(centreOf(layout::program::list));
    x->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return editor->getFrame()->popup() != nullptr; }));
    auto* popup = dynamic_cast<kit::MenuPopup*>(editor->getFrame()->popup());
    ASSERT_NE(popup, nullptr);
    auto* menu = static_cast<kit::OptionMenu*>(editor->control(64));
    // Let the pop-up's window come up, then click its sixth entry, which lies
    // below the list's top-left corner where the pop-up opened.
    EmbeddingHost::pumpUntil([&] { idle(); }, [] { return false; }, std::chrono::milliseconds(200));
    const kit::PixelRect list = layout::program::list;
    const kit::Rect entry = popup->entryRect(5);
    // The pointer is placed relative to the editor, so the entry's position inside the pop-up is
    // added to the list's corner.
    x->movePointer(editorWindow, list.left + entry.left + 4, list.top + (entry.top + entry.bottom) / 2);
    x->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return editor->getFrame()->popup() == nullptr; }));
    // Entries count from zero, so the sixth one selects program 5.
    EXPECT_EQ(plugin->getProgram(), 5);
    EXPECT_EQ(menu->currentIndex(), plugin->getProgram());

    EXPECT_TRUE(showsSameAsHeadless()) << differences.str();
}
