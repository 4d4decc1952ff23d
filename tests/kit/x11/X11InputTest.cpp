// Real input, sent through XTest as a mouse and a keyboard would, and what
// the editor's window makes of it.
#include "X11Fixture.h"

#include <X11/keysym.h>

namespace kit::testing {
namespace {

using Kind = RecordingListener::Kind;

// Adds nothing to the fixture; GoogleTest takes the suite's name from the class.
class X11InputTest : public X11Fixture {};

TEST_F(X11InputTest, TheHostFindsTheEditorsWindowInItsParent)
{
    // The host looks the child up by itself, so this ties windowId(), at which the other tests aim
    // the pointer, to the window that is really in the parent.
    EXPECT_EQ(host->embeddedWindow(), windowId());
}

// The held keys go down before the pointer moves and come up after the click. The expected bits
// are those of press and release; the motion must carry the same without the button.
struct ButtonCase {
    unsigned button;
    std::vector<KeySym> held;
    unsigned expected;
};

TEST_F(X11InputTest, ButtonsAndModifiersArriveWithTheirBitsAndPosition)
{
    const std::vector<ButtonCase> cases = {
        {1, {}, kLeftButton},
        {2, {}, kMiddleButton},
        {3, {}, kRightButton},
        {1, {XK_Shift_L}, kLeftButton | kShift},
        {1, {XK_Control_L}, kLeftButton | kControl},
        {1, {XK_Alt_L}, kLeftButton | kAlt},
        {3, {XK_Shift_R, XK_Control_R}, kRightButton | kShift | kControl},
    };
    int x = 10;
    for (const ButtonCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << "button " << test.button << ", expected bits 0x" << std::hex << test.expected);
        // Each case gets a place of its own inside the 200 by 150 window, so the pointer really
        // moves and a position left from an earlier case would show. The first is (30, 90), the
        // seventh (150, 50).
        x += 20;
        const int y = 100 - x / 3;
        // Without this the release of the case before would satisfy the wait below at once.
        listener.clear();
        for (KeySym key : test.held)
            host->pressKey(key);
        host->movePointer(windowId(), x, y);
        host->pressButton(test.button);
        host->releaseButton(test.button);
        for (KeySym key : test.held)
            host->releaseKey(key);
        // The release is the last mouse event of the case, so the motion and the press have been
        // reported by then.
        ASSERT_TRUE(idleUntil([&] { return listener.count(Kind::kUp) == 1; }));

        const auto* moved = listener.last(Kind::kMoved);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->x, x);
        EXPECT_EQ(moved->y, y);
        // The motion came before the press: with Shift and button 1 it carries kShift alone.
        EXPECT_EQ(moved->state, test.expected & ~(kLeftButton | kMiddleButton | kRightButton));
        const auto* down = listener.last(Kind::kDown);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(down->x, x);
        EXPECT_EQ(down->y, y);
        EXPECT_EQ(down->state, test.expected);
        const auto* up = listener.last(Kind::kUp);
        EXPECT_EQ(up->x, x);
        EXPECT_EQ(up->y, y);
        // The release still counts its own button as held, so its bits equal those of the press.
        EXPECT_EQ(up->state, test.expected);
    }
}

TEST_F(X11InputTest, AMotionWithTheButtonHeldCarriesItAndRunsOfMotionsShrinkToTheLast)
{
    host->movePointer(windowId(), 20, 20);
    host->pressButton(1);
    // The last step ends at x = 20 + 30 * 2 = 80 and y = 20 + 30 = 50, the values checked below.
    for (int step = 1; step <= 30; ++step)
        host->movePointer(windowId(), 20 + step * 2, 20 + step);
    // The drag was all queued before the idle call: it arrives as its last
    // position, not as thirty steps the kit would redraw one by one.
    window->processEvents();
    ASSERT_TRUE(idleUntil([&] {
        const auto* moved = listener.last(Kind::kMoved);
        return moved != nullptr && moved->x == 80;
    }));
    const auto* moved = listener.last(Kind::kMoved);
    EXPECT_EQ(moved->y, 50);
    EXPECT_EQ(moved->state, kLeftButton);
    // The bound leaves room for the move to (20, 20) before the press and for a run that is split
    // between idle calls.
    EXPECT_LE(listener.count(Kind::kMoved), 3);
    host->releaseButton(1);
}

TEST_F(X11InputTest, TheWheelIsButtonsFourAndFiveWithoutClicks)
{
    host->movePointer(windowId(), 60, 70);
    // In X a wheel notch is a press and a release of button 4 (up) or 5 (down). Each pair must
    // give one wheel event, +1 or -1, and no click.
    host->clickButton(4);
    host->clickButton(5);
    host->pressKey(XK_Shift_L);
    host->clickButton(4);
    host->releaseKey(XK_Shift_L);
    ASSERT_TRUE(idleUntil([&] { return listener.count(Kind::kWheel) == 3; }));

    std::vector<RecordingListener::Event> wheels;
    // last() would give only the final notch, and the order of the three matters here.
    for (const auto& event : listener.events)
        if (event.kind == Kind::kWheel)
            wheels.push_back(event);
    EXPECT_EQ(wheels[0].distance, 1.0f);
    EXPECT_EQ(wheels[1].distance, -1.0f);
    EXPECT_EQ(wheels[2].distance, 1.0f);
    EXPECT_EQ(wheels[0].state, 0u);
    EXPECT_EQ(wheels[2].state, static_cast<unsigned>(kShift));
    EXPECT_EQ(wheels[1].x, 60);
    EXPECT_EQ(wheels[1].y, 70);
    EXPECT_EQ(listener.count(Kind::kDown), 0);
    EXPECT_EQ(listener.count(Kind::kUp), 0);
}

// A key without a character expects 0 in its place. With Control held the plain letter is
// expected, 'c' and not the control code 3.
struct KeyCase {
    KeySym symbol;
    std::vector<KeySym> held;
    Key key;
    char character;
    unsigned state;
};

TEST_F(X11InputTest, KeysArriveAsTheKitsKeysAndLatin1Characters)
{
    const std::vector<KeyCase> cases = {
        {XK_a, {}, Key::kCharacter, 'a', 0},
        {XK_a, {XK_Shift_L}, Key::kCharacter, 'A', kShift},
        {XK_c, {XK_Control_L}, Key::kCharacter, 'c', kControl},
        {XK_v, {XK_Control_L}, Key::kCharacter, 'v', kControl},
        {XK_7, {}, Key::kCharacter, '7', 0},
        {XK_minus, {}, Key::kCharacter, '-', 0},
        {XK_period, {}, Key::kCharacter, '.', 0},
        {XK_space, {}, Key::kCharacter, ' ', 0},
        {XK_eacute, {}, Key::kCharacter, static_cast<char>(0xe9), 0},
        {XK_BackSpace, {}, Key::kBackspace, 0, 0},
        {XK_Delete, {}, Key::kDelete, 0, 0},
        {XK_Left, {}, Key::kLeft, 0, 0},
        {XK_Right, {XK_Shift_L}, Key::kRight, 0, kShift},
        {XK_Up, {}, Key::kUp, 0, 0},
        {XK_Down, {}, Key::kDown, 0, 0},
        {XK_Home, {}, Key::kHome, 0, 0},
        {XK_End, {}, Key::kEnd, 0, 0},
        {XK_Return, {}, Key::kReturn, 0, 0},
        {XK_KP_Enter, {}, Key::kReturn, 0, 0},
        {XK_Escape, {}, Key::kEscape, 0, 0},
        {XK_Tab, {}, Key::kTab, 0, 0},
        {XK_F1, {}, Key::kOther, 0, 0},
    };
    // The window has not taken the focus, so the keys reach it because the pointer is over it.
    host->movePointer(windowId(), 50, 50);
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << "key symbol 0x" << std::hex << test.symbol);
        listener.clear();
        host->tapKey(test.symbol, test.held);
        // The modifiers' own presses come first, as keys the kit has no use for.
        const int expected = 1 + static_cast<int>(test.held.size());
        // Shift and Right, for example, make two key events. The modifier is pressed first, so the
        // last event is the key under test.
        ASSERT_TRUE(idleUntil([&] { return listener.count(Kind::kKey) == expected; }));
        const auto* key = listener.last(Kind::kKey);
        EXPECT_EQ(key->key, test.key);
        EXPECT_EQ(key->character, test.character);
        EXPECT_EQ(key->state, test.state);
    }
}

// What a host that selects keys on its window receives of them.
int keysReachingTheHost(Display* display, Window parent)
{
    int keys = 0;
    XEvent event;
    // The check does not block, and it takes the events it finds off the queue. Each call
    // therefore counts only the presses that arrived since the one before; events of other types
    // or windows stay queued.
    while (XCheckTypedWindowEvent(display, parent, KeyPress, &event))
        ++keys;
    return keys;
}

TEST_F(X11InputTest, KeysTheEditorDoesNotUseGoOnToTheHost)
{
    host->movePointer(windowId(), 50, 50);
    host->tapKey(XK_x);
    ASSERT_TRUE(idleUntil([&] { return listener.count(Kind::kKey) == 1; }));
    // Leaves time for a key wrongly passed on to reach the host before the count is checked for
    // zero.
    idleAWhile();
    EXPECT_EQ(keysReachingTheHost(host->display(), host->parent()), 0);

    // The listener now reports its keys as unused, and that answer decides whether the window
    // passes them to its parent.
    listener.usesKeys = false;
    host->tapKey(XK_space); // a host's transport key
    ASSERT_TRUE(idleUntil([&] { return listener.count(Kind::kKey) == 2; }));
    host->sync();
    // The editor has done its part, so the idle step is empty and only the host's queue is
    // watched. The count must be exactly 1 in a single look, so two copies arriving together fail.
    EXPECT_TRUE(EmbeddingHost::pumpUntil([] {}, [&] { return keysReachingTheHost(host->display(), host->parent()) == 1; }));
}

TEST_F(X11InputTest, TakingTheFocusBringsTheKeysWhereverThePointerIsAndLosingItIsReported)
{
    // Over the host's part of its window the keys are the host's ...
    host->movePointer(host->parent(), 600, 400);
    // The pointer is outside the editor's window, so 'b' can only arrive through the focus.
    window->takeKeyboardFocus();
    host->tapKey(XK_b);
    ASSERT_TRUE(idleUntil([&] { return listener.count(Kind::kKey) == 1; }));
    EXPECT_EQ(listener.last(Kind::kKey)->character, 'b');
    EXPECT_EQ(listener.count(Kind::kFocusLost), 0);

    // ... until the host takes the focus back.
    XSetInputFocus(host->display(), host->parent(), RevertToParent, CurrentTime);
    host->sync();
    EXPECT_TRUE(idleUntil([&] { return listener.count(Kind::kFocusLost) == 1; }));
}

TEST_F(X11InputTest, AUnmappedWindowCannotTakeTheFocusAndNothingBreaks)
{
    XUnmapWindow(host->display(), host->parent());
    // The unmapping and the focus request travel on different connections. Without the sync the
    // request could reach the server while the window is still viewable, and then it would
    // succeed.
    host->sync();
    window->takeKeyboardFocus(); // BadMatch from the server, caught
    window->processEvents();
    EXPECT_EQ(EmbeddingHost::errorsSeen(), 0);
}

TEST_F(X11InputTest, ACapturedMouseIsReportedOutsideTheWindowUntilReleased)
{
    host->movePointer(windowId(), 100, 100);
    window->captureMouse(true);
    // The point is relative to the window: (450, 270) for a window of 200 by 150, well past its
    // right and bottom edges.
    host->movePointer(windowId(), kWidth + 250, kHeight + 120);
    ASSERT_TRUE(idleUntil([&] {
        const auto* moved = listener.last(Kind::kMoved);
        return moved != nullptr && moved->x == kWidth + 250;
    }));
    EXPECT_EQ(listener.last(Kind::kMoved)->y, kHeight + 120);
    // A press out there is ours too, and the release with it.
    host->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return listener.count(Kind::kUp) == 1; }));
    EXPECT_EQ(listener.last(Kind::kDown)->x, kWidth + 250);

    window->captureMouse(false);
    // The motions seen during the capture must not count in the check for none after it.
    listener.clear();
    // A new point, as a pointer that stays where it is makes no motion event and the check would
    // prove nothing.
    host->movePointer(windowId(), kWidth + 300, kHeight + 130);
    idleAWhile();
    EXPECT_EQ(listener.count(Kind::kMoved), 0);
}

} // namespace
} // namespace kit::testing
