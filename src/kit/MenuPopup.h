#pragma once

#include "kit/Colour.h"
#include "kit/Font.h"
#include "kit/Popup.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {

// The pop-up list of an option menu: entries in columns, the highlighted
// one inverted, an optional check mark on the current one.
class MenuPopup : public Popup {
public:
    struct Layout {
        int rowHeight;
        int columnWidth;
        int rows;
        int columns;
    };
    using Choice = std::function<void(int index)>;

    static constexpr int kCheckWidth = 12; // room left of the text for the check mark
    static constexpr int kTextMargin = 6;  // right of the text
    static constexpr Colour kBackground{240, 240, 240};
    static constexpr Colour kText{0, 0, 0};
    static constexpr Colour kHighlight{62, 126, 155};
    static constexpr Colour kHighlightText{255, 255, 255};
    static constexpr Colour kBorder{96, 96, 96};

    // `entriesPerColumn` 0 puts everything in one column; `checked` -1 checks nothing.
    MenuPopup(std::vector<std::string> entries, int checked, int entriesPerColumn, const Font& font, Choice choice);

    static Layout layoutFor(const std::vector<std::string>& entries, int entriesPerColumn, const Font& font);
    const Layout& layout() const { return layout_; }

    int highlighted() const { return highlighted_; }
    // The entry under a point of the pop-up, or -1.
    int entryAt(int x, int y) const;
    // Where entry `index` lies in the pop-up.
    Rect entryRect(int index) const;

    void draw(DrawContext& context) override;

    void mouseDown(int x, int y, unsigned state) override;
    void mouseUp(int x, int y, unsigned state) override;
    void mouseMoved(int x, int y, unsigned state) override;
    bool keyDown(const KeyEvent& key) override;

private:
    MenuPopup(Layout layout, std::vector<std::string>&& entries, int checked, const Font& font, Choice choice);
    void highlight(int index);
    void chooseEntry(int index);

    std::vector<std::string> entries_;
    int checked_;
    Layout layout_;
    const Font* font_;
    Choice choice_;
    int highlighted_;
    bool pressed_ = false;
};

} // namespace kit
