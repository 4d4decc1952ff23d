/*
 * Lays text entries out in equal columns, draws them and turns mouse and keys into one chosen
 * index. The layout is worked out once, before the base class gets its size from it; entryRect()
 * and entryAt() then map between index and pixels in opposite directions, so drawing and hit
 * testing agree. Mouse and arrow keys move the same highlight, and each change marks the pop-up
 * dirty. A choice closes the pop-up first and then calls the owner's function.
 */
#include "kit/MenuPopup.h"

#include "kit/DrawContext.h"

#include <algorithm>

namespace kit {

MenuPopup::Layout MenuPopup::layoutFor(const std::vector<std::string>& entries, int entriesPerColumn, const Font& font)
{
    // An empty list counts as one entry, so there is one blank row and the division below never
    // has a zero divisor.
    const int count = std::max(static_cast<int>(entries.size()), 1);
    Layout layout{};
    layout.rowHeight = font.lineHeight() + 3;
    int widest = 0;
    for (const auto& text : entries) widest = std::max(widest, font.textWidth(text));
    layout.columnWidth = kCheckWidth + widest + kTextMargin;
    layout.rows = entriesPerColumn > 0 ? std::min(entriesPerColumn, count) : count;
    // Rounds up: 10 entries at 4 per column give (10 + 3) / 4 = 3 columns, the last holding two.
    layout.columns = (count + layout.rows - 1) / layout.rows;
    return layout;
}

MenuPopup::MenuPopup(std::vector<std::string> entries, int checked, int entriesPerColumn, const Font& font,
                     Choice choice)
    : MenuPopup(layoutFor(entries, entriesPerColumn, font), std::move(entries), checked, font, std::move(choice))
{
}

MenuPopup::MenuPopup(Layout layout, std::vector<std::string>&& entries, int checked, const Font& font, Choice choice)
    : Popup(layout.columns * layout.columnWidth + 2, layout.rows * layout.rowHeight + 2), entries_(std::move(entries)),
      checked_(checked), layout_(layout), font_(&font), choice_(std::move(choice)), highlighted_(checked)
{
    if (checked_ >= static_cast<int>(entries_.size())) checked_ = highlighted_ = -1;
}

Rect MenuPopup::entryRect(int index) const
{
    // Entries run down a column before the next one starts: with 4 rows, index 5 is column 1, row
    // 1. The added 1 skips the border.
    const int column = index / layout_.rows;
    const int row = index % layout_.rows;
    return Rect::fromSize(1 + column * layout_.columnWidth, 1 + row * layout_.rowHeight, layout_.columnWidth,
                          layout_.rowHeight);
}

int MenuPopup::entryAt(int x, int y) const
{
    // The border is ruled out before dividing, since integer division rounds towards zero and x =
    // 0 would otherwise land in column 0.
    if (x < 1 || y < 1 || x >= width() - 1 || y >= height() - 1) return -1;
    const int column = (x - 1) / layout_.columnWidth;
    const int row = (y - 1) / layout_.rowHeight;
    if (row >= layout_.rows) return -1;
    const int index = column * layout_.rows + row;
    // The last column may be partly filled: with 10 entries in 4 rows, column 2, row 2 gives index
    // 10, which is no entry.
    return index < static_cast<int>(entries_.size()) ? index : -1;
}

void MenuPopup::draw(DrawContext& context)
{
    context.fillRect(bounds(), kBackground);
    context.frameRect(bounds(), kBorder);
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        const Rect area = entryRect(i);
        const bool lit = i == highlighted_;
        const Colour text = lit ? kHighlightText : kText;
        if (lit) context.fillRect(area, kHighlight);
        if (i == checked_) {
            // A small tick in the room left of the text.
            const int midY = area.top + area.height() / 2;
            const Point a{area.left + 3, midY};
            const Point b{area.left + 5, midY + 2};
            const Point c{area.left + 9, midY - 2};
            context.drawLine(a, b, text);
            context.drawLine(b, c, text);
            // The same two strokes one pixel higher make the tick thicker.
            context.drawLine({a.x, a.y - 1}, {b.x, b.y - 1}, text);
            context.drawLine({b.x, b.y - 1}, {c.x, c.y - 1}, text);
        }
        const Rect textBox{area.left + kCheckWidth, area.top, area.right - kTextMargin, area.bottom};
        context.drawText(entries_[static_cast<std::size_t>(i)], textBox, *font_, text, TextAlign::kLeft);
    }
}

void MenuPopup::highlight(int index)
{
    if (index == highlighted_) return;
    highlighted_ = index;
    setDirty();
}

void MenuPopup::chooseEntry(int index)
{
    // Closing comes first because the pop-up may no longer be touched once the choice has run.
    close();
    // The choice may end this pop-up (its owner opens another one): it runs
    // from a copy, and nothing of the pop-up is touched after it.
    const Choice choice = choice_;
    if (choice) choice(index);
}

void MenuPopup::mouseDown(int x, int y, unsigned state)
{
    if (!bounds().contains({x, y})) {
        // A click beside the menu (the window system delivers it here while
        // the menu holds the pointer) closes it without a choice.
        close();
        return;
    }
    if (!(state & kLeftButton)) return;
    pressed_ = true;
    // A press on the border or a blank cell gives -1 and clears the highlight.
    highlight(entryAt(x, y));
}

void MenuPopup::mouseUp(int x, int y, unsigned)
{
    // Only a press made inside the menu chooses: the release of the click
    // that opened it must not pick the entry that happens to lie below.
    if (!pressed_) return;
    pressed_ = false;
    const int index = entryAt(x, y);
    // A release over no entry leaves the menu open, and choosing then needs a new press.
    if (index >= 0) chooseEntry(index);
}

void MenuPopup::mouseMoved(int x, int y, unsigned)
{
    const int index = entryAt(x, y);
    // Without a press, leaving the entries keeps the last highlight, so the keys go on from there.
    // During a press it is cleared, showing that a release would choose nothing.
    if (index >= 0 || pressed_) highlight(index);
}

bool MenuPopup::keyDown(const KeyEvent& key)
{
    const int count = static_cast<int>(entries_.size());
    if (count == 0) {
        close();
        return true;
    }
    switch (key.key) {
    case Key::kDown:
        // With nothing highlighted, down starts at the first entry and up at the last; both stop
        // at the ends without wrapping.
        highlight(highlighted_ < 0 ? 0 : std::min(highlighted_ + 1, count - 1));
        return true;
    case Key::kUp:
        highlight(highlighted_ < 0 ? count - 1 : std::max(highlighted_ - 1, 0));
        return true;
    case Key::kRight:
        // One column over is layout_.rows further on. With 10 entries in 4 rows, 5 moves to 9, but
        // 6 stays because 10 does not exist.
        if (highlighted_ >= 0 && highlighted_ + layout_.rows < count) highlight(highlighted_ + layout_.rows);
        return true;
    case Key::kLeft:
        // No highlight (-1) also fails this test, so it needs no check of its own.
        if (highlighted_ - layout_.rows >= 0) highlight(highlighted_ - layout_.rows);
        return true;
    case Key::kHome:
        highlight(0);
        return true;
    case Key::kEnd:
        highlight(count - 1);
        return true;
    case Key::kReturn:
        if (highlighted_ >= 0)
            chooseEntry(highlighted_);
        else
            close();
        return true;
    case Key::kEscape:
        close();
        return true;
    default:
        return false;
    }
}

} // namespace kit
