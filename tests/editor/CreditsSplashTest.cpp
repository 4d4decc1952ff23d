// The about splash: its line markup and layout on their own, then the splash
// in the open editor as a user clicks it, with the browser replaced.

#include "EditorFixture.h"

#include "editor/CreditLines.h"
#include "editor/CreditsSplash.h"
#include "kit/Font.h"
#include "platform/WebBrowser.h"

using namespace editortest;
using credits::Segment;

namespace {

TEST(CreditLines, BracketsMarkLinksAndEverythingElseIsPlainText)
{
    const struct {
        const char* line;
        std::vector<Segment> segments;
    } cases[] = {
        {"a <b;c> d", {{"a ", ""}, {"b", "c"}, {" d", ""}}},
        {"<b>", {{"b", ""}}},
        {"<b;c>", {{"b", "c"}}},
        {"Version 1.0", {{"Version 1.0", ""}}},
        {"", {}},
        {"x <b;https://h/p;q> <y>", {{"x ", ""}, {"b", "https://h/p;q"}, {" ", ""}, {"y", ""}}},
        {"a <b", {{"a ", ""}, {"b", ""}}}, // no closing bracket: the rest is plain
    };
    for (const auto& c : cases)
        EXPECT_EQ(credits::splitLine(c.line), c.segments) << c.line;
}

TEST(CreditLines, TheTextCentresFallOnTheirLinesAndNamesAreLinksToTheMaker)
{
    const credits::Geometry geometry{{176, 125, 456, 335}, 12, 90};
    // A width of 6 pixels a character, so lines of odd and even widths occur.
    const credits::Layout layout = credits::layOut(credits::creditLines(), geometry,
                                                   [](std::string_view text) { return 6 * int(text.size()); });

    std::vector<int> centres;
    for (const credits::PlacedSegment& placed : layout.segments) {
        EXPECT_EQ(placed.textBox.bottom - placed.textBox.top, 102);
        if (centres.empty() || centres.back() != placed.centreY)
            centres.push_back(placed.centreY);
    }
    EXPECT_EQ(centres, (std::vector<int>{188, 206, 224, 236, 248, 272}));

    // "Development: " is 13 characters (78 px), "Nerovask" 8 (48 px): the
    // line of 126 px starts 63 px left of the centre at 316.
    ASSERT_EQ(layout.links.size(), 3u);
    EXPECT_EQ(layout.links[0].area, (credits::Box{253 + 78, 219, 253 + 78 + 48, 229}));
    EXPECT_EQ(layout.links[1].area.top, 231);
    EXPECT_EQ(layout.links[2].area.top, 243);
    for (const credits::LinkArea& link : layout.links)
        EXPECT_EQ(link.address, credits::makerAddress);
}

class RecordingBrowser : public platform::WebBrowser {
public:
    std::vector<std::string> opened;
    void open(const std::string& address) override { opened.push_back(address); }
};

class CreditsSplashTest : public EditorTest {
protected:
    RecordingBrowser browser;

    void SetUp() override
    {
        platform::setWebBrowser(&browser);
        ASSERT_TRUE(openEditor());
    }
    void TearDown() override { platform::setWebBrowser(nullptr); }

    CreditsSplash& splash() { return control<CreditsSplash>(layout::program::splashTag); }

    void click(kit::Point at, unsigned buttons = kit::kLeftButton)
    {
        window().click(at.x, at.y, buttons);
        idle();
    }
    void openSplash() { click(editortest::centreOf(layout::program::logoArea)); }

    static kit::Point middleOf(const credits::Box& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }
};

TEST_F(CreditsSplashTest, TheLogoOpensTheCreditsWithTheMakersNameUnderlinedInBlue)
{
    EXPECT_EQ(splash().value(), 0.0f);
    openSplash();
    ASSERT_EQ(splash().value(), 1.0f);
    EXPECT_EQ(splash().rect(), kit::Rect::from(layout::program::splashArea));
    EXPECT_EQ(editor->getFrame()->modalView(), &splash());

    // The areas are where the names are drawn, as measured in the splash's font.
    const kit::Font& font = kit::fonts::arial11();
    ASSERT_EQ(splash().linkAreas().size(), 3u);
    const char* labels[] = {"Development: ", "Programming: ", "Design/Graphics: "};
    const int centres[] = {224, 236, 248};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(labels[i]);
        const int label = font.textWidth(labels[i]);
        const int name = font.textWidth("Nerovask");
        const int left = 316 - (label + name) / 2 + 2 * (label / 2);
        const credits::Box expected{left, centres[i] - 5, left + 2 * (name / 2), centres[i] + 5};
        const credits::LinkArea& link = splash().linkAreas()[i];
        EXPECT_EQ(link.area, expected);
        EXPECT_EQ(link.address, credits::makerAddress);
        // The underline runs the area's width on its bottom edge.
        for (int x = expected.left; x <= expected.right; ++x)
            EXPECT_EQ(window().pixel(x, expected.bottom) & 0xffffffu, 0x0000ffu) << x;
        int blue = 0;
        for (int y = expected.top; y < expected.bottom; ++y)
            for (int x = expected.left; x <= expected.right; ++x)
                blue += (window().pixel(x, y) & 0xffffffu) == 0x0000ffu;
        EXPECT_GT(blue, 20) << "the name is drawn in blue";
    }
}

TEST_F(CreditsSplashTest, ANameOpensTheAddressAndLeavesTheSplashOpenOtherLeftClicksCloseIt)
{
    openSplash();
    const credits::LinkArea link = splash().linkAreas().at(0);

    click({link.area.left, link.area.top}); // edges belong to the link
    click(middleOf(link.area));
    EXPECT_EQ(browser.opened, (std::vector<std::string>{credits::makerAddress, credits::makerAddress}));
    EXPECT_EQ(splash().value(), 1.0f);

    click({link.area.left - 20, (link.area.top + link.area.bottom) / 2}); // on "Development:"
    EXPECT_EQ(splash().value(), 0.0f);
    EXPECT_EQ(editor->getFrame()->modalView(), nullptr);
    EXPECT_EQ(browser.opened.size(), 2u);
}

TEST_F(CreditsSplashTest, WhileOpenOnlyTheSplashTakesClicksAndOnlyTheLeftButtonActs)
{
    openSplash();
    const credits::LinkArea link = splash().linkAreas().at(1);
    // Fine tune of oscillator 1 lies outside the splash; Ctrl+click would
    // set it to its default.
    plugin->setParameter(parameters::kOsc1FineTune, 0.8f);
    idle();
    const kit::Point knob = editortest::centreOf(placement(parameters::kOsc1FineTune).rect);
    click(knob, kit::kLeftButton | kit::kControl);
    window().drag(knob.x, knob.y, knob.x, knob.y - 100);
    idle();
    EXPECT_EQ(plugin->getParameter(parameters::kOsc1FineTune), 0.8f);
    EXPECT_TRUE(takeAutomation().empty());

    click(middleOf(link.area), kit::kRightButton);
    click({300, 300}, kit::kRightButton);
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_EQ(splash().value(), 1.0f);
}

} // namespace
