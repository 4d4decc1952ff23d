/*
 * Drives a text field the way a user does, with clicks, typed keys and lost focus, then checks its
 * strings, the listener's records and the pixels shown. The field has two strings: editText()
 * follows the keys, while text() takes them over only when editing ends with Return, a click
 * elsewhere or loss of focus. Escape drops them. Tests call idle() after input and before they
 * check the result, so new input steps should keep that order.
 */
#include "KitFixture.h"

#include "kit/OnOffButton.h"
#include "kit/TextEdit.h"

namespace {

using namespace kittest;
using kit::Key;

class TextEditTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The box spans x 20 to 120 and y 20 to 35, and the tests' clicks, pixel scans and caret
        // sums use these numbers directly. Tag 63 is how the tests tell the field's reports from
        // another control's.
        field = add(std::make_unique<kit::TextEdit>(kit::Rect{20, 20, 120, 35}, &listener, 63, "Bass 1"));
        field->setFontColour(kit::kRed);
        idle();
    }

    // Clicks into the field and types, as a user renaming a program.
    void edit(const std::string& keys)
    {
        // (70, 27) is the middle of the box. The click leaves the whole text selected, so the
        // first typed character replaces the old text instead of adding to it.
        window->click(70, 27);
        window->type(keys);
        idle();
    }

    // A plain pointer for the tests to use; ownership went to add() with the unique_ptr, so it
    // must not be deleted here.
    kit::TextEdit* field = nullptr;
};

TEST_F(TextEditTest, TypingReplacesTheTextAndReturnReportsIt)
{
    edit("30");
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(window->hasKeyboardFocus());
    EXPECT_EQ(field->editText(), "30");
    EXPECT_EQ(field->text(), "Bass 1") << "the text changes only when editing ends";
    EXPECT_TRUE(listener.changes.empty());

    window->key(Key::kReturn);
    idle();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "30");
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, 63);
}

TEST_F(TextEditTest, EditingKeys)
{
    struct Case {
        const char* name;
        std::vector<kit::KeyEvent> keys;
        const char* expected;
    };
    // The third member is the modifier state. It stays 0 here, because a character with Control
    // held is not typed into the field.
    auto c = [](char ch) { return kit::KeyEvent{Key::kCharacter, ch, 0}; };
    auto k = [](Key key) { return kit::KeyEvent{key, 0, 0}; };
    // Each case starts with "Bass 1" fully selected. In "backspace at the start", Home drops the
    // selection, the first Backspace finds nothing to its left, Right steps over the B and the
    // second Backspace removes it, which leaves "ass 1".
    const Case cases[] = {
        {"end then backspace", {k(Key::kEnd), k(Key::kBackspace)}, "Bass "},
        {"home then delete", {k(Key::kHome), k(Key::kDelete)}, "ass 1"},
        {"left keeps the rest", {k(Key::kEnd), k(Key::kLeft), c('x')}, "Bass x1"},
        {"home inserts in front", {k(Key::kHome), c('A'), c(' ')}, "A Bass 1"},
        {"right stops at the end", {k(Key::kEnd), k(Key::kRight), c('!')}, "Bass 1!"},
        {"backspace at the start", {k(Key::kHome), k(Key::kBackspace), k(Key::kRight), k(Key::kBackspace)}, "ass 1"},
        {"backspace clears the selection", {k(Key::kBackspace), c('Z')}, "Z"},
        {"delete at the end", {k(Key::kEnd), k(Key::kDelete)}, "Bass 1"},
        {"Latin-1 letters", {c('\xe9'), c('t'), c('\xe9')}, "\xe9t\xe9"},
        {"control characters ignored", {c('a'), c('\x07'), c('\x7f'), c('b')}, "ab"},
    };
    for (const Case& test : cases) {
        // The field still holds the previous case's result, so it is put back before the click
        // selects it.
        field->setText("Bass 1");
        window->click(70, 27);
        for (const auto& key : test.keys) window->press(key);
        window->key(Key::kReturn);
        idle();
        EXPECT_EQ(field->text(), test.expected) << test.name;
    }
}

TEST_F(TextEditTest, EscapeCancels)
{
    edit("gone");
    window->key(Key::kEscape);
    idle();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "Bass 1");
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(TextEditTest, LeavingTheFieldEndsEditing)
{
    // The button lies clear of the field, and the click at (160, 110) falls inside it.
    auto* other = add(std::make_unique<kit::OnOffButton>(kit::Rect{150, 100, 190, 130}, &listener, 5));
    edit("Lead");
    window->click(160, 110);
    idle();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "Lead");
    // Two reports come from one click: first the field's, as its editing ends, then the button's,
    // as it switches on.
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0].tag, 63) << "the field reports before the click is handled";
    EXPECT_EQ(other->value(), 1.0f);

    edit("Pad");
    window->loseFocus();
    idle();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "Pad");
}

TEST_F(TextEditTest, ShortcutsAreLeftToTheHost)
{
    window->click(70, 27);
    idle();
    // The whole text is selected here, so a "c" taken as typing would replace "Bass 1". The false
    // result tells the caller that the key was not used.
    EXPECT_FALSE(frame->keyDown({Key::kCharacter, 'c', kit::kControl}));
    EXPECT_EQ(field->editText(), "Bass 1");
}

TEST_F(TextEditTest, DisplayConversionShowsWhileNotEditing)
{
    field->setText("99");
    // The conversion changes only what is displayed: "99" shows as "24", but text() and editText()
    // keep "99".
    field->setDisplayConversion([](const std::string& text) { return text == "99" ? std::string("24") : text; });
    EXPECT_EQ(field->displayText(), "24");
    window->click(70, 27);
    idle();
    EXPECT_EQ(field->editText(), "99") << "editing starts from the stored text";
    window->key(Key::kEscape);
    idle();
    EXPECT_EQ(field->text(), "99");
}

TEST_F(TextEditTest, DrawsRedTextCentredOnBlackAndACaretWhileEditing)
{
    // Red text pixels lie inside the box, around its centre.
    int inkLeft = 1000, inkRight = -1;
    for (int y = 20; y < 35; ++y)
        for (int x = 20; x < 120; ++x) {
            const std::uint32_t p = shown(x, y);
            // Pixels are 0xAARRGGBB. Green and blue must be zero and red above 128, which skips
            // the black box and the faint edges of the letters.
            if ((p & 0xffffu) == 0 && (p >> 16 & 0xffu) > 128) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
        }
    ASSERT_LE(inkLeft, inkRight) << "no red text";
    // inkRight is the last red column, so 1 is added to get the edge behind it. The middle of the
    // box is (20 + 120) / 2 = 70.
    EXPECT_NEAR((inkLeft + inkRight + 1) / 2.0, 70.0, 2.0);
    EXPECT_EQ(shown(21, 21), 0xff000000u) << "black box";
    EXPECT_EQ(shown(20, 20), 0xff000000u) << "black frame";

    // Editing at the end: the caret is a red column right of the text.
    window->click(70, 27);
    // End drops the selection and puts the caret behind the last letter, where the sum below
    // expects it.
    window->key(Key::kEnd);
    idle();
    const kit::Font& font = kit::fonts::arial9();
    // Centred text starts at the box's left edge plus half the free width, and the caret follows
    // the text. With a text width of 30 this would be 20 + 35 + 30 = 85.
    const int caretX = 20 + (100 - font.textWidth("Bass 1")) / 2 + font.textWidth("Bass 1");
    EXPECT_EQ(shown(caretX, 27), 0xffff0000u);
}

TEST_F(TextEditTest, LongTextScrollsToKeepTheCaretInTheBox)
{
    edit(std::string(60, 'W'));
    const kit::Font& font = kit::fonts::arial9();
    // Without this the test could pass with text that fits the 100-pixel box and never scrolls.
    ASSERT_GT(font.textWidth(std::string(60, 'W')), 100);
    // The caret sits just inside the right edge, and nothing is drawn outside the box.
    bool caretSeen = false;
    // A range of columns is searched, so the test does not depend on the exact gap between caret
    // and edge.
    for (int x = 110; x < 119; ++x) caretSeen = caretSeen || shown(x, 27) == 0xffff0000u;
    EXPECT_TRUE(caretSeen);
    EXPECT_EQ(shown(125, 27), kBackgroundPixel);
    EXPECT_EQ(shown(15, 27), kBackgroundPixel);
}

} // namespace
