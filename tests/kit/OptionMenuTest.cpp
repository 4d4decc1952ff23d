/*
 * Opens an option menu's pop-up in a headless window and makes or abandons choices by mouse and
 * keys. The pop-up is a window of its own with its own coordinates, so tests click in it directly,
 * at points worked out from the same layout function the kit offers. A choice goes from the pop-up
 * to the menu's current index and on to the listener, and the pop-up closes; other ways of closing
 * leave both alone. A pop-up pointer holds just for that opening, so popUp() is called again for
 * the next one.
 */
#include "KitFixture.h"

#include "kit/MenuPopup.h"
#include "kit/OptionMenu.h"

namespace {

using namespace kittest;
using kit::Key;
using kit::kLeftButton;

class OptionMenuTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        menu = add(std::make_unique<kit::OptionMenu>(kit::Rect{30, 40, 66, 51}, &listener, 19));
        for (const char* entry : {"sine", "saw", "tri", "square", "rnd"}) menu->addEntry(entry);
        // Turns on the check mark beside the current entry, which the column test looks for.
        menu->setCheckCurrent(true);
        idle();
    }

    // Clicks the menu and returns its pop-up window.
    kit::headless::HeadlessWindow* popUp()
    {
        // (40, 45) lies inside the control; the pop-up exists once idle() has handled the click.
        window->click(40, 45);
        idle();
        return window->lastPopup();
    }

    // The centre of entry `index` in the pop-up.
    kit::Point entryCentre(int index) const
    {
        // Entries run down a column before the next one starts, so index / rows is the column and
        // index % rows the row. With 16 rows, entry 37 is in column 2, row 5, both counted from 0.
        // The leading 1 is the border.
        const auto layout = kit::MenuPopup::layoutFor(menu->entries(), menu->entriesPerColumn(), kit::fonts::arial9());
        return {1 + (index / layout.rows) * layout.columnWidth + layout.columnWidth / 2,
                1 + (index % layout.rows) * layout.rowHeight + layout.rowHeight / 2};
    }

    kit::OptionMenu* menu = nullptr;
};

TEST_F(OptionMenuTest, ClickPopsUpAtTheControlsTopLeftAndAClickChooses)
{
    auto* popup = popUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(menu->isPopupOpen());
    EXPECT_EQ(popup->x(), 30);
    EXPECT_EQ(popup->y(), 40);
    // The pop-up covers the control, so the opening click at (40, 45) is (10, 5) in its
    // coordinates. Were its release passed on, it would pick an entry straight away.
    EXPECT_TRUE(listener.changes.empty()) << "the release of the opening click chooses nothing";

    const kit::Point tri = entryCentre(2);
    popup->click(tri.x, tri.y);
    idle();
    EXPECT_EQ(menu->currentIndex(), 2);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, 19);
    EXPECT_TRUE(window->popups().empty()) << "the pop-up closes after a choice";
    EXPECT_FALSE(menu->isPopupOpen());
}

TEST_F(OptionMenuTest, KeysMoveFromTheCurrentEntryAndReturnChooses)
{
    menu->setCurrent(1);
    auto* popup = popUp();
    ASSERT_NE(popup, nullptr);
    // From entry 1 the keys go 2, 3, 2, 3, 4, and the last Down stays at 4.
    popup->key(Key::kDown);
    popup->key(Key::kDown);
    popup->key(Key::kUp);
    popup->key(Key::kDown);
    popup->key(Key::kDown);
    popup->key(Key::kDown); // stops at the last entry
    popup->key(Key::kReturn);
    idle();
    EXPECT_EQ(menu->currentIndex(), 4);
    EXPECT_EQ(listener.changes.size(), 1u);

    // Keys sent to the editor's window reach the open menu too.
    popUp();
    // The menu reopens at entry 4, so a single Up leads to 3.
    window->key(Key::kUp);
    window->key(Key::kReturn);
    idle();
    EXPECT_EQ(menu->currentIndex(), 3);
}

TEST_F(OptionMenuTest, EscapeOrAClickOutsideClosesWithoutAChoice)
{
    struct Case {
        const char* name;
        std::function<void(kit::headless::HeadlessWindow* popup)> action;
    };
    // The pop-up's position is (30, 40), so its point (-20, 5) is (10, 45) on the editor: left of
    // the pop-up and of the control.
    const Case cases[] = {
        {"escape", [](auto* popup) { popup->key(Key::kEscape); }},
        {"click on the editor", [this](auto*) { window->click(200, 150); }},
        {"click beside the pop-up", [](auto* popup) { popup->click(-20, 5); }},
        {"focus elsewhere", [](auto* popup) { popup->loseFocus(); }},
    };
    for (const Case& c : cases) {
        auto* popup = popUp();
        ASSERT_NE(popup, nullptr) << c.name;
        c.action(popup);
        idle();
        EXPECT_TRUE(window->popups().empty()) << c.name;
        // Index 0 is the entry the menu started with, and it holds through all the cases because
        // none of them chooses.
        EXPECT_EQ(menu->currentIndex(), 0) << c.name;
        EXPECT_TRUE(listener.changes.empty()) << c.name;
    }
}

TEST_F(OptionMenuTest, ChoosingTheCurrentEntryIsStillAChoice)
{
    auto* popup = popUp();
    const kit::Point first = entryCentre(0);
    popup->click(first.x, first.y);
    idle();
    // The report follows the user's choice, not a change of index: entry 0 was current before and
    // still is.
    EXPECT_EQ(listener.changes.size(), 1u);
}

TEST_F(OptionMenuTest, ManyEntriesFillColumnsAndTheCurrentOneIsChecked)
{
    menu->removeAllEntries();
    EXPECT_EQ(menu->currentIndex(), -1);
    for (int i = 0; i < 64; ++i) menu->addEntry("Program " + std::to_string(i));
    menu->setEntriesPerColumn(16);
    menu->setCurrent(20);
    auto* popup = popUp();
    ASSERT_NE(popup, nullptr);
    const auto layout = kit::MenuPopup::layoutFor(menu->entries(), 16, kit::fonts::arial9());
    // 64 entries at 16 to a column fill exactly 4 columns.
    EXPECT_EQ(layout.columns, 4);
    EXPECT_EQ(layout.rows, 16);
    // The extra 2 is a border of 1 px on both sides, matching the 1 that entryCentre() adds.
    EXPECT_EQ(popup->width(), 4 * layout.columnWidth + 2);
    EXPECT_EQ(popup->height(), 16 * layout.rowHeight + 2);

    // The check mark: dark pixels in the room left of entry 20's text, none left of entry 21's.
    auto darkInCheckArea = [&](int index) {
        const kit::Point centre = entryCentre(index);
        // Going back half a column from the centre gives the column's left edge, where the room
        // for the check mark starts.
        const int left = centre.x - layout.columnWidth / 2;
        int dark = 0;
        for (int y = centre.y - layout.rowHeight / 2; y < centre.y + layout.rowHeight / 2; ++y)
            for (int x = left; x < left + kit::MenuPopup::kCheckWidth; ++x) dark += (popup->pixel(x, y) & 0xffu) < 128;
        return dark;
    };
    // Entry 20 is highlighted (as the current one), so its tick is light on dark:
    // compare against an unchecked entry moved to by the keys instead.
    popup->key(Key::kDown);
    idle();
    savePicture(*popup, "program-menu");
    EXPECT_GT(darkInCheckArea(20), 3);
    EXPECT_EQ(darkInCheckArea(22), 0);

    const kit::Point entry37 = entryCentre(37); // third column, row 5
    EXPECT_GT(entry37.x, 2 * layout.columnWidth);
    popup->click(entry37.x, entry37.y);
    idle();
    // The mouse choice wins over the highlight that the key had left on 21.
    EXPECT_EQ(menu->currentIndex(), 37);
}

TEST_F(OptionMenuTest, ShowsTheCurrentEntryAndIgnoresBadIndices)
{
    // Five entries have the indices 0 to 4, so 5 is just past the end. -1 is refused too, though
    // currentIndex() returns it for an empty menu.
    EXPECT_FALSE(menu->setCurrent(5));
    EXPECT_FALSE(menu->setCurrent(-1));
    EXPECT_EQ(menu->currentIndex(), 0);
    // An index past the end is ignored and does not make the list longer, while addEntry() with an
    // index inserts and moves the later entries down.
    menu->setEntry(9, "nothing");
    menu->addEntry("first", 0);
    EXPECT_EQ(menu->entry(0), "first");
    EXPECT_EQ(menu->entry(1), "sine");
    EXPECT_EQ(menu->entry(99), "");
    menu->setEntry(1, "SINE");
    EXPECT_EQ(menu->entry(1), "SINE");

    // White text (the default colour) appears inside the control.
    menu->setCurrent(3);
    idle();
    int light = 0;
    for (int y = 40; y < 51; ++y)
        for (int x = 30; x < 66; ++x) light += (shown(x, y) & 0xffu) > 0xf0u;
    EXPECT_GT(light, 5);
}

TEST_F(OptionMenuTest, AChoiceThatOpensAnotherMenuReplacesThePopUp)
{
    auto* second = add(std::make_unique<kit::OptionMenu>(kit::Rect{100, 40, 136, 51}, &listener, 20));
    second->addEntry("one");
    struct Opener : kit::ControlListener {
        kit::OptionMenu* next = nullptr;
        // Runs in the middle of the first menu's choice, so the second pop-up is opened while the
        // first is being dealt with.
        void controlChanged(kit::DrawContext*, kit::Control*) override { next->openPopup(); }
    } opener;
    opener.next = second;
    menu->setListener(&opener);

    auto* popup = popUp();
    const kit::Point saw = entryCentre(1);
    popup->click(saw.x, saw.y);
    idle();
    // The index is taken over even though the listener opened another menu meanwhile.
    EXPECT_EQ(menu->currentIndex(), 1);
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_TRUE(second->isPopupOpen());
    // One pop-up is left, and its x of 100 shows that it is the second menu's: closing the first
    // must not take the new one along.
    ASSERT_EQ(window->popups().size(), 1u);
    EXPECT_EQ(window->lastPopup()->x(), 100);
}

TEST_F(OptionMenuTest, PopupBelowTheControlWhenAsked)
{
    menu->setPopupCorner(kit::OptionMenu::PopupCorner::kBottomLeft);
    auto* popup = popUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->x(), 30);
    // 51 is the control's bottom edge, which is exclusive, so the pop-up starts right below it
    // without covering it.
    EXPECT_EQ(popup->y(), 51);
}

} // namespace
