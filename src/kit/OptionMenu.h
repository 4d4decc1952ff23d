#pragma once

#include "kit/Control.h"
#include "kit/Popup.h"
#include "kit/TextStyle.h"

#include <string>
#include <vector>

namespace kit {

// A control with a list of entries and a current one. A left click pops up
// the list (drawn by the kit, in columns of entriesPerColumn); the user
// chooses with the mouse or with Up, Down and Return; Escape or a click
// outside closes it without a choice. A choice makes that entry current and
// tells the listener. The control itself shows the current entry.
class OptionMenu : public Control {
public:
    // Where the pop-up's top-left corner goes.
    enum class PopupCorner {
        kTopLeft,    // over the control, at its top-left corner
        kBottomLeft, // below the control
    };

    OptionMenu(const Rect& rect, ControlListener* listener, int tag);

    // Inserts at `index` (appends when index is negative or past the end).
    void addEntry(std::string text, int index = -1);
    // Replaces an entry's text; out-of-range indices are ignored.
    void setEntry(int index, std::string text);
    void removeAllEntries();
    int entryCount() const { return static_cast<int>(entries_.size()); }
    // Empty for an index out of range.
    const std::string& entry(int index) const;
    const std::vector<std::string>& entries() const { return entries_; }

    // False (and nothing changes) for an index out of range.
    bool setCurrent(int index);
    // -1 while there are no entries.
    int currentIndex() const { return current_; }

    void setCheckCurrent(bool check) { checkCurrent_ = check; }
    bool checksCurrent() const { return checkCurrent_; }
    // 0: one column holding everything.
    void setEntriesPerColumn(int count) { entriesPerColumn_ = count > 0 ? count : 0; }
    int entriesPerColumn() const { return entriesPerColumn_; }
    void setPopupCorner(PopupCorner corner) { popupCorner_ = corner; }
    PopupCorner popupCorner() const { return popupCorner_; }

    TextStyle& style() { return style_; }
    const TextStyle& style() const { return style_; }
    void setFont(const Font& font) { style_.font = &font; setDirty(); }
    void setFontColour(Colour colour) { style_.fontColour = colour; setDirty(); }
    void setBackColour(Colour colour) { style_.backColour = colour; setDirty(); }
    void setFrameColour(Colour colour) { style_.frameColour = colour; setDirty(); }
    void setTextAlign(TextAlign align) { style_.align = align; setDirty(); }

    void draw(DrawContext& context) override;
    // A left click opens the pop-up.
    MouseResponse onMouseDown(Point where, unsigned buttons) override;

    // Pops the list up at the chosen corner; false when it cannot be shown
    // (no frame, no entries, no window for it).
    bool openPopup();
    bool isPopupOpen() const;

    // The pop-up's choice: entry `index` becomes current and the listener is told.
    void choose(int index);

private:
    std::vector<std::string> entries_;
    int current_ = -1;
    bool checkCurrent_ = false;
    int entriesPerColumn_ = 0;
    PopupCorner popupCorner_ = PopupCorner::kTopLeft;
    TextStyle style_;
    const Popup* popup_ = nullptr; // the last pop-up opened, to know whether it is still up
};

} // namespace kit
