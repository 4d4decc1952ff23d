// Pop-up menus' windows: where they open, what they show, whose clicks they
// get.
#include "X11Fixture.h"

#include <X11/keysym.h>

namespace kit::testing {
namespace {

using Kind = RecordingListener::Kind;

// Opens a pop-up over the editor for each test. Editor and pop-up have separate listeners, so the
// listener that recorded an event tells which of the two windows got it.
class X11PopupTest : public X11Fixture {
protected:
    static constexpr int kLeft = 20;
    static constexpr int kTop = 30;
    static constexpr int kPopupWidth = 90;
    // 30 + 160 = 190, so the lowest 40 rows lie outside the editor's 150.
    static constexpr int kPopupHeight = 160; // reaches below the editor's window

    void SetUp() override
    {
        X11Fixture::SetUp();
        // A skip or a failed assertion in the base returns only from its own functions, so control
        // comes back here, possibly with no window to open the pop-up from.
        if (IsSkipped() || HasFatalFailure())
            return;
        popup = window->openPopup(kLeft, kTop, kPopupWidth, kPopupHeight, popupListener);
        ASSERT_TRUE(popup);
    }

    void TearDown() override
    {
        // The pop-up goes before the window that opened it. After a skip it is null and the reset
        // does nothing.
        popup.reset();
        X11Fixture::TearDown();
    }

    RecordingListener popupListener;
    std::unique_ptr<NativeWindow> popup;
};

TEST_F(X11PopupTest, OpensAtItsPlaceOverEverythingAndShowsItsPicture)
{
    const auto [windowLeft, windowTop] = host->rootPosition(windowId());
    const auto [left, top] = host->rootPosition(popup->systemHandle());
    EXPECT_EQ(left, windowLeft + kLeft);
    EXPECT_EQ(top, windowTop + kTop);

    XWindowAttributes attributes = {};
    ASSERT_TRUE(XGetWindowAttributes(host->display(), popup->systemHandle(), &attributes));
    // With this flag a window manager leaves the window's place and stacking alone.
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(attributes.map_state, IsViewable);
    // Topmost: the last child of the root window.
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(host->display(), DefaultRootWindow(host->display()), &root, &parent, &children, &count));
    ASSERT_GT(count, 0u);
    // XQueryTree lists children from bottom to top, so the last one is the topmost. The list is
    // Xlib's memory and is given back with XFree.
    EXPECT_EQ(children[count - 1], popup->systemHandle());
    XFree(children);

    std::vector<std::uint32_t> pixels(kPopupWidth * kPopupHeight);
    // The multiplication scatters neighbouring indices over the colours, so a shifted row or
    // column would show: index 1 gives 0x3779b1. The mask clears the top byte.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xffffff;
    const PixelView picture{pixels.data(), kPopupWidth, kPopupHeight, kPopupWidth};
    const PixelRect whole{0, 0, kPopupWidth, kPopupHeight};
    popup->show(picture, whole);
    EXPECT_EQ(comparePixels(picture, whole, host->readPixels(popup->systemHandle(), whole)).count, 0);
}

TEST_F(X11PopupTest, GetsTheClicksInsideAndOutsideWhileTheEditorServicesOnlyItsOwnWindow)
{
    // Inside the pop-up, where it covers the editor and below it.
    host->movePointer(popup->systemHandle(), 10, 12);
    host->clickButton(1);
    // Row 155 of the pop-up is row 30 + 155 = 185 of the editor, below its last one.
    host->movePointer(popup->systemHandle(), 40, kPopupHeight - 5);
    host->clickButton(1);
    // Outside: on the editor beside it, and on the host's window.
    host->movePointer(windowId(), 150, 100);
    host->clickButton(1);
    host->movePointer(host->parent(), 500, 400);
    host->clickButton(3);
    // idleUntil() calls processEvents() on the editor's window only, so the pop-up's events must
    // be handled from there too.
    ASSERT_TRUE(idleUntil([&] { return popupListener.count(Kind::kUp) == 4; }));

    std::vector<RecordingListener::Event> downs;
    for (const auto& event : popupListener.events)
        if (event.kind == Kind::kDown)
            downs.push_back(event);
    // The checks below index four entries, so the test has to stop here if there are fewer.
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(downs[0].x, 10);
    EXPECT_EQ(downs[0].y, 12);
    EXPECT_EQ(downs[1].x, 40);
    EXPECT_EQ(downs[1].y, kPopupHeight - 5);
    // Outside the pop-up's rectangle, in its coordinates.
    EXPECT_EQ(downs[2].x, 150 - kLeft);
    EXPECT_EQ(downs[2].y, 100 - kTop);
    const auto [windowLeft, windowTop] = host->rootPosition(windowId());
    const auto [parentLeft, parentTop] = host->rootPosition(host->parent());
    // Both windows are taken to root coordinates and the pop-up's origin is subtracted, as the
    // click was given relative to the host's window.
    EXPECT_EQ(downs[3].x, parentLeft + 500 - windowLeft - kLeft);
    EXPECT_EQ(downs[3].y, parentTop + 400 - windowTop - kTop);
    EXPECT_EQ(downs[3].state, static_cast<unsigned>(kRightButton));
    EXPECT_EQ(listener.count(Kind::kDown), 0);
}

TEST_F(X11PopupTest, HasTheKeysWhileOpen)
{
    // The pointer rests on the editor, outside the pop-up, so the keys come to the pop-up because
    // it is open and not because the pointer is over it.
    host->movePointer(windowId(), 150, 100);
    host->tapKey(XK_Escape);
    host->tapKey(XK_Down);
    ASSERT_TRUE(idleUntil([&] { return popupListener.count(Kind::kKey) == 2; }));
    EXPECT_EQ(popupListener.events.back().key, Key::kDown);
    EXPECT_EQ(listener.count(Kind::kKey), 0);
    // Opening a menu must not look to the editor like losing the focus.
    EXPECT_EQ(listener.count(Kind::kFocusLost), 0);
}

TEST_F(X11PopupTest, TheReleaseOfTheClickThatOpenedItComesToIt)
{
    // The pop-up from SetUp would take the press that has to reach the editor first.
    popup.reset();
    host->movePointer(windowId(), 150, 100);
    host->pressButton(1);
    // The press must be delivered before the pop-up opens, as in an editor that opens a menu from
    // its mouse-down handler.
    ASSERT_TRUE(idleUntil([&] { return listener.count(Kind::kDown) == 1; }));
    popup = window->openPopup(kLeft, kTop, kPopupWidth, kPopupHeight, popupListener);
    ASSERT_TRUE(popup);
    host->releaseButton(1);
    ASSERT_TRUE(idleUntil([&] { return popupListener.count(Kind::kUp) == 1; }));
    EXPECT_EQ(popupListener.last(Kind::kUp)->x, 150 - kLeft);
    EXPECT_EQ(listener.count(Kind::kUp), 0);
}

// A menu closes itself when a click lands outside it, from inside the
// pop-up's own event handling.
class ClosingListener : public RecordingListener {
public:
    // Points to the owner of the pop-up, not to the window itself, and has to be set before the
    // first click.
    std::unique_ptr<NativeWindow>* popup = nullptr;
    void mouseDown(int x, int y, unsigned state) override
    {
        // Recorded first, so that the click is noted before the window that delivered it is
        // destroyed.
        RecordingListener::mouseDown(x, y, state);
        popup->reset();
    }
};

TEST_F(X11PopupTest, ClosingFromItsOwnClickGivesTheMouseBackToTheEditor)
{
    ClosingListener closing;
    closing.popup = &popup;
    // The new pop-up is opened before the assignment destroys the old one, so for a moment both
    // exist.
    popup = window->openPopup(kLeft, kTop, kPopupWidth, kPopupHeight, closing);
    ASSERT_TRUE(popup);
    host->movePointer(windowId(), 150, 100);
    host->pressButton(1);
    ASSERT_TRUE(idleUntil([&] { return popup == nullptr; }));
    host->releaseButton(1);
    idleAWhile();
    // Drops whatever the editor got from the first click's release, so the wait below sees only
    // the second click.
    listener.clear();

    // The pointer has not moved since, so the click lands at (150, 100) again, and now the editor
    // gets it at x = 150 in its own coordinates.
    host->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return listener.count(Kind::kUp) == 1; }));
    EXPECT_EQ(listener.last(Kind::kDown)->x, 150);
    EXPECT_EQ(closing.count(Kind::kDown), 1);
}

} // namespace
} // namespace kit::testing
