// The editor at 125 % to 300 %: the window's size, what it shows against the
// artwork drawn for that scale, input in the editor's own pixels, and where
// the scale comes from (the host, the user's menu, the desktop).

#include "support/AttachedEditor.h"
#include "EditorFixture.h"

#include "editor/EditorBitmaps.h"
#include "editor/SemitoneField.h"
#include "kit/Frame.h"
#include "kit/MenuPopup.h"
#include "support/ConfigHome.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace editortest;

namespace {

constexpr std::uint32_t rgb(std::uint32_t pixel) { return pixel & 0xffffffu; }

constexpr vst::VstInt32 fourChars(char a, char b, char c, char d)
{
    return static_cast<vst::VstInt32>((static_cast<unsigned>(a) << 24) | (static_cast<unsigned>(b) << 16) |
                                      (static_cast<unsigned>(c) << 8) | static_cast<unsigned>(d));
}

kit::Point deviceCentre(kit::Scale scale, const kit::PixelRect& r)
{
    return scale.toDevice(centreOf(r));
}

class EditorScaleTest : public EditorTest {
protected:
    // Every test keeps its remembered choice to itself.
    ScopedConfigHome configHome;

    ~EditorScaleTest() override { kit::headless::setDesktopScale(1.0f); }

    void sendHostScale(float factor)
    {
        dispatch(vst::effVendorSpecific, fourChars('P', 'r', 'e', 'S'), fourChars('A', 'e', 'C', 's'), nullptr,
                 factor);
    }

    kit::PixelRect reportedRect()
    {
        vst::ERect* rect = nullptr;
        dispatch(vst::effEditGetRect, 0, 0, &rect);
        EXPECT_NE(rect, nullptr);
        return rect == nullptr ? kit::PixelRect{} : kit::PixelRect{rect->left, rect->top, rect->right, rect->bottom};
    }

    // Device pixels of the window inside a control's scaled rectangle.
    std::vector<std::uint32_t> shownIn(const kit::Rect& device)
    {
        return pixelsIn(device.toPixelRect());
    }

    // Opens the scale menu with a right click on the bare background and
    // clicks its entry `entry`.
    void pickFromScaleMenu(int entry)
    {
        const kit::Scale scale = editor->getFrame()->scale();
        const kit::Point bare = scale.toDevice(kit::Point{210, 200});
        window().click(bare.x, bare.y, kit::kRightButton);
        idle();
        auto* menu = dynamic_cast<kit::MenuPopup*>(editor->getFrame()->popup());
        ASSERT_NE(menu, nullptr) << "no scale menu";
        ASSERT_NE(window().lastPopup(), nullptr);
        const kit::Point at = scale.toDevice(centreOf(menu->entryRect(entry).toPixelRect()));
        window().lastPopup()->click(at.x, at.y);
        idle();
        idle();
    }
};

// The frame a knob's value selects (the largest k with k × h not above
// the integer part of value × 126 × h).
int frameFor(float value, int frameHeight)
{
    return static_cast<int>(value * 126.0f * static_cast<float>(frameHeight)) / frameHeight;
}

} // namespace

TEST_F(EditorScaleTest, AtEveryScaleTheWindowShowsTheArtworkDrawnForIt)
{
    for (int percent : kit::Scale::percents) {
        SCOPED_TRACE(testing::Message() << percent << " %");
        const kit::Scale scale = kit::Scale::ofPercent(percent);
        editor->setScale(scale.factor());
        plugin->setParameter(parameters::kCutoff, 0.37f); // a knob
        plugin->setParameter(parameters::kOsc1FineTune, 0.81f);  // a bipolar knob
        plugin->setParameter(parameters::kOsc2On, 1.0f);  // a lit LED
        plugin->setParameter(parameters::kOsc3On, 0.0f);  // a dark one
        ASSERT_TRUE(openEditor());
        idle();

        const int width = scale.toDevice(layout::backgroundWidth);
        const int height = scale.toDevice(layout::backgroundHeight);
        ASSERT_EQ(window().width(), width);
        ASSERT_EQ(window().height(), height);
        const kit::PixelRect reported = reportedRect();
        EXPECT_EQ(reported.right, width - 1);
        EXPECT_EQ(reported.bottom, height - 1);

        const auto background = loadEditorBitmap(layout::backgroundBitmap, scale);
        const auto knob = loadEditorBitmap(layout::knobBitmap, scale);
        const auto bipolar = loadEditorBitmap(layout::bipolarKnobBitmap, scale);
        const auto led = loadEditorBitmap(layout::ledBitmap, scale);
        ASSERT_TRUE(background && knob && bipolar && led);
        ASSERT_EQ(background->width(), width);
        ASSERT_EQ(background->height(), height);

        // Bare artwork between the controls, pixel for pixel.
        for (const kit::Point p : {kit::Point{3, 3}, kit::Point{210, 200}, kit::Point{100, 140}, kit::Point{600, 470},
                                   kit::Point{500, 350}, kit::Point{630, 120}}) {
            const kit::Point d = scale.toDevice(p);
            EXPECT_EQ(rgb(window().pixel(d.x, d.y)), rgb(background->pixel(d.x, d.y))) << p.x << "," << p.y;
        }
        // Each bitmap control shows its frame of the strip drawn for the scale.
        struct Shown {
            int tag;
            const kit::Bitmap& strip;
            int frame;
            int frameHeight;
        };
        for (const Shown& c : {Shown{parameters::kCutoff, *knob, frameFor(0.37f, 36), 36}, Shown{parameters::kOsc1FineTune, *bipolar, frameFor(0.81f, 37), 37},
                               Shown{parameters::kOsc2On, *led, 1, 27}, Shown{parameters::kOsc3On, *led, 0, 27}}) {
            SCOPED_TRACE(testing::Message() << "tag " << c.tag);
            const kit::Rect device = scale.toDevice(kit::Rect::from(placement(c.tag).rect));
            const int deviceFrameHeight = scale.toDevice(c.frameHeight);
            const kit::Rect area{device.left, device.top, std::min(device.right, device.left + c.strip.width()),
                                 std::min(device.bottom, device.top + deviceFrameHeight)};
            std::vector<std::uint32_t> expected;
            for (int y = 0; y < area.height(); ++y)
                for (int x = 0; x < area.width(); ++x)
                    expected.push_back(rgb(c.strip.pixel(x, c.frame * deviceFrameHeight + y)));
            EXPECT_EQ(shownIn(area), expected);
        }
        // The field's red text is rasterised for the scale: about s² as many lit pixels.
        int redPixels = 0;
        for (std::uint32_t p : shownIn(scale.toDevice(kit::Rect::from(placement(parameters::kOsc2Transpose).rect))))
            redPixels += ((p >> 16) & 0xff) > 128 && (p & 0xffff) == 0 ? 1 : 0;
        EXPECT_GT(redPixels, 8 * percent * percent / 10000);
        closeEditor();
    }
}

TEST_F(EditorScaleTest, ClicksDragsTypingAndMenusLandInTheEditorsOwnPixels)
{
    for (int percent : {150, 250}) {
        SCOPED_TRACE(testing::Message() << percent << " %");
        const kit::Scale scale = kit::Scale::ofPercent(percent);
        editor->setScale(scale.factor());
        plugin->setParameter(parameters::kCutoff, 0.2f);
        plugin->setParameter(parameters::kNoiseOn, 0.0f);
        ASSERT_TRUE(openEditor());
        idle();
        takeAutomation();

        // A knob still takes 200 of the editor's pixels for its range: 60 of
        // them up are 0.3, however many device pixels that is.
        const kit::Point cutoff = deviceCentre(scale, placement(parameters::kCutoff).rect);
        window().drag(cutoff.x, cutoff.y, cutoff.x, cutoff.y - scale.toDevice(60));
        idle();
        EXPECT_NEAR(plugin->getParameter(parameters::kCutoff), 0.5f, 1e-5f);

        // The LED's lit area scales with it: its first device pixel toggles,
        // the one just left of it is outside.
        const kit::PixelRect led = placement(parameters::kNoiseOn).rect;
        const kit::Point lens = scale.toDevice(kit::Point{led.left + layout::ledInnerArea.left, led.top + 10});
        window().click(lens.x - 1, lens.y);
        idle();
        EXPECT_EQ(plugin->getParameter(parameters::kNoiseOn), 0.0f);
        window().click(lens.x, lens.y);
        idle();
        EXPECT_EQ(plugin->getParameter(parameters::kNoiseOn), 1.0f);

        // A semitone field takes typing at its scaled place.
        const kit::Point field = deviceCentre(scale, placement(parameters::kOsc2Transpose).rect);
        window().click(field.x, field.y);
        window().type("7");
        window().key(kit::Key::kReturn);
        idle();
        EXPECT_FLOAT_EQ(plugin->getParameter(parameters::kOsc2Transpose), 7.0f / 48.0f + 0.5f);
        EXPECT_EQ(control<SemitoneField>(parameters::kOsc2Transpose).text(), "7");

        // A parameter menu pops up at its scaled corner, drawn at the scale,
        // and its fourth entry ("square") is picked where it is drawn.
        const kit::Point menu = deviceCentre(scale, placement(parameters::kOscLfoWaveform).rect);
        window().click(menu.x, menu.y);
        idle();
        auto* popup = dynamic_cast<kit::MenuPopup*>(editor->getFrame()->popup());
        ASSERT_NE(popup, nullptr);
        kit::headless::HeadlessWindow* shown = window().lastPopup();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->x(), scale.toDevice(placement(parameters::kOscLfoWaveform).rect.left));
        EXPECT_EQ(shown->y(), scale.toDevice(placement(parameters::kOscLfoWaveform).rect.top));
        EXPECT_EQ(shown->width(), scale.toDevice(popup->width()));
        const kit::Point entry = scale.toDevice(centreOf(popup->entryRect(3).toPixelRect()));
        shown->click(entry.x, entry.y);
        idle();
        EXPECT_FLOAT_EQ(plugin->getParameter(parameters::kOscLfoWaveform), 0.03f);

        const auto automated = takeAutomation();
        for (int tag : {parameters::kCutoff, parameters::kNoiseOn, parameters::kOsc2Transpose, parameters::kOscLfoWaveform})
            EXPECT_TRUE(std::any_of(automated.begin(), automated.end(), [tag](auto& a) { return a.first == tag; }))
                << "no automation for " << tag;
        closeEditor();
    }
}

TEST_F(EditorScaleTest, TheHostsScaleMessageSizesTheNextWindow)
{
    EXPECT_EQ(dispatch(vst::effCanDo, 0, 0, const_cast<char*>("supportsViewDpiScaling")), 1);
    sendHostScale(1.5f);
    const kit::PixelRect reported = reportedRect();
    EXPECT_EQ(reported.right, 949);
    EXPECT_EQ(reported.bottom, 719);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(window().width(), 950);
    EXPECT_EQ(window().height(), 720);

    // Odd factors land on the nearest scale; nonsense means 100 %.
    for (const auto& [factor, width] : {std::pair{1.3f, 791}, std::pair{2.9f, 1899}, std::pair{-1.0f, 633},
                                        std::pair{0.0f, 633}, std::pair{std::nanf(""), 633}}) {
        closeEditor();
        sendHostScale(factor);
        ASSERT_TRUE(openEditor());
        EXPECT_EQ(window().width(), width) << factor;
    }
}

TEST_F(EditorScaleTest, AScaleChangeWhileOpenResizesWhereTheHostCan)
{
    host.canSizeWindow = true;
    ASSERT_TRUE(openEditor());
    idle();
    host.calls.clear();
    sendHostScale(2.0f);
    idle();
    EXPECT_EQ(window().width(), 1266);
    EXPECT_EQ(window().height(), 960);
    ASSERT_EQ(host.count(vst::audioMasterSizeWindow), 1);
    for (const auto& call : host.calls)
        if (call.opcode == vst::audioMasterSizeWindow) {
            EXPECT_EQ(call.index, 1266);
            EXPECT_EQ(call.value, 960);
        }
    EXPECT_EQ(reportedRect().right, 1265);
    // The controls were built again and still work.
    const kit::Point knob = deviceCentre(kit::Scale::ofPercent(200), placement(parameters::kResonance).rect);
    plugin->setParameter(parameters::kResonance, 0.0f);
    window().drag(knob.x, knob.y, knob.x, knob.y - 80);
    idle();
    EXPECT_NEAR(plugin->getParameter(parameters::kResonance), 0.2f, 1e-5f);

    // A host that cannot resize keeps the window until the next open.
    host.canSizeWindow = false;
    host.calls.clear();
    sendHostScale(1.0f);
    idle();
    EXPECT_EQ(window().width(), 1266);
    EXPECT_EQ(host.count(vst::audioMasterSizeWindow), 0);
    closeEditor();
    EXPECT_EQ(reportedRect().right, 632);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(window().width(), 633);
}

TEST_F(EditorScaleTest, TheUsersPickIsRememberedForEveryInstanceAndBeatsTheDesktop)
{
    kit::headless::setDesktopScale(1.75f);
    ASSERT_TRUE(openEditor());
    idle();
    EXPECT_EQ(window().width(), 1108); // the desktop's 175 %

    host.canSizeWindow = true;
    pickFromScaleMenu(2); // "150 %"
    EXPECT_EQ(window().width(), 950);
    EXPECT_NE(configHome.read(configHome.settingsFile()).find("editorscale"), std::string::npos);
    closeEditor();

    // A new instance in the same process (and the next session) opens at it.
    {
        FakeHost otherHost;
        kestu other(&FakeHost::callback);
        auto* otherEditor = attachTestEditor(other);
        ASSERT_TRUE(otherEditor->open(parentWindow()));
        EXPECT_EQ(kit::headless::lastWindow()->width(), 950);
        otherEditor->close();
    }
    FakeHost::current() = &host;

    // The host's word beats the remembered choice; the menu's next pick beats the host's.
    sendHostScale(2.5f);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(window().width(), 1583);
    pickFromScaleMenu(7); // "Follow the desktop"
    EXPECT_EQ(window().width(), 1108);
}

TEST_F(EditorScaleTest, TheScaleMenuOpensOnlyOnTheBareBackground)
{
    ASSERT_TRUE(openEditor());
    idle();
    // A right click on a knob is the knob's (nothing), a left click on the background nothing at all.
    const kit::Point knob = centreOf(placement(parameters::kCutoff).rect);
    window().click(knob.x, knob.y, kit::kRightButton);
    window().click(210, 200, kit::kLeftButton);
    idle();
    EXPECT_EQ(editor->getFrame()->popup(), nullptr);
    window().click(210, 200, kit::kRightButton);
    idle();
    auto* menu = dynamic_cast<kit::MenuPopup*>(editor->getFrame()->popup());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->layout().rows, 8);
    // Nothing picked yet: "Follow the desktop" is checked.
    EXPECT_EQ(menu->highlighted(), 7);
}
