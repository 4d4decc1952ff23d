/*
 * Holds a text and its look; the setters mark the view dirty so that a change shows at the next
 * redraw.
 */
#pragma once

#include "kit/Control.h"
#include "kit/TextStyle.h"

#include <string>

namespace kit {

// A passive box showing one line of text; it takes no input.
class ParamDisplay : public Control {
public:
    explicit ParamDisplay(const Rect& rect, ControlListener* listener = nullptr, int tag = -1);

    const std::string& text() const { return text_; }
    void setText(std::string text);

    // Changes made through this reference do not mark the view dirty; call setDirty() afterwards.
    TextStyle& style() { return style_; }
    const TextStyle& style() const { return style_; }
    // Only the address is kept, so the font must outlive its use here.
    void setFont(const Font& font) { style_.font = &font; setDirty(); }
    void setFontColour(Colour colour) { style_.fontColour = colour; setDirty(); }
    void setBackColour(Colour colour) { style_.backColour = colour; setDirty(); }
    void setFrameColour(Colour colour) { style_.frameColour = colour; setDirty(); }
    void setTextAlign(TextAlign align) { style_.align = align; setDirty(); }

    void draw(DrawContext& context) override;

private:
    std::string text_;
    TextStyle style_;
};

} // namespace kit
