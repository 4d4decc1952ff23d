#include "kit/OptionMenu.h"

#include "kit/Frame.h"
#include "kit/MenuPopup.h"

namespace kit {

OptionMenu::OptionMenu(const Rect& rect, ControlListener* listener, int tag) : Control(rect, listener, tag)
{
    style_.backColour = kTransparent;
    style_.frameColour = kTransparent;
}

void OptionMenu::addEntry(std::string text, int index)
{
    if (index < 0 || index >= entryCount())
        entries_.push_back(std::move(text));
    else
        entries_.insert(entries_.begin() + index, std::move(text));
    // The first entry added becomes current, so -1 is left only while the list is empty.
    if (current_ < 0) current_ = 0;
    setDirty();
}

void OptionMenu::setEntry(int index, std::string text)
{
    if (index < 0 || index >= entryCount()) return;
    entries_[static_cast<std::size_t>(index)] = std::move(text);
    setDirty();
}

void OptionMenu::removeAllEntries()
{
    entries_.clear();
    current_ = -1;
    setDirty();
}

const std::string& OptionMenu::entry(int index) const
{
    // Static, so the returned reference stays valid after the call; draw() gets this one when
    // current_ is -1.
    static const std::string none;
    if (index < 0 || index >= entryCount()) return none;
    return entries_[static_cast<std::size_t>(index)];
}

bool OptionMenu::setCurrent(int index)
{
    if (index < 0 || index >= entryCount()) return false;
    if (index != current_) {
        current_ = index;
        setDirty();
    }
    return true;
}

void OptionMenu::draw(DrawContext& context)
{
    context.fillRect(rect(), style_.backColour);
    context.frameRect(rect(), style_.frameColour);
    context.drawText(entry(current_), rect(), *style_.font, style_.fontColour, style_.align);
}

MouseResponse OptionMenu::onMouseDown(Point, unsigned buttons)
{
    if (!(buttons & kLeftButton)) return MouseResponse::kIgnored;
    openPopup();
    return MouseResponse::kHandled;
}

bool OptionMenu::openPopup()
{
    if (!frame() || entries_.empty()) return false;
    auto popup = std::make_unique<MenuPopup>(entries_, checkCurrent_ ? current_ : -1, entriesPerColumn_,
                                             *style_.font, [this](int index) { choose(index); });
    const Point at = popupCorner_ == PopupCorner::kBottomLeft ? Point{rect().left, rect().bottom} : rect().topLeft();
    // The address is taken before the move, which leaves popup null.
    const Popup* raw = popup.get();
    if (!frame()->openPopup(std::move(popup), at)) return false;
    popup_ = raw;
    return true;
}

bool OptionMenu::isPopupOpen() const
{
    // The frame may already have destroyed the pop-up, so popup_ is compared with the frame's own
    // pointer before it is dereferenced. Keep this order.
    return frame() && popup_ && frame()->popup() == popup_ && !popup_->isClosed();
}

void OptionMenu::choose(int index)
{
    // Choosing the entry that is already current is still a choice (a menu of commands).
    if (!setCurrent(index)) return;
    changedInOneEdit();
}

} // namespace kit
