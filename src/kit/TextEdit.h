#pragma once

#include "kit/Control.h"
#include "kit/TextStyle.h"

#include <functional>
#include <string>

namespace kit {

// A text field edited in place: a left click opens editing with the whole
// text selected (typing replaces it; a further click places the caret);
// characters, Backspace, Delete, Left, Right, Home and End edit;
// Enter, Tab or leaving the field (a click elsewhere, the window losing the
// keys) ends editing and reports the text to the listener; Escape cancels.
// While not editing it shows the display conversion of its text.
class TextEdit : public Control {
public:
    using DisplayConversion = std::function<std::string(const std::string& text)>;
    // Longer texts are cut; no name or number needs more.
    static constexpr std::size_t kMaxLength = 255;

    TextEdit(const Rect& rect, ControlListener* listener, int tag, std::string text = {});
    ~TextEdit() override;

    const std::string& text() const { return text_; }
    // Sets the stored text (the program's side); an edit in progress is left alone.
    void setText(std::string text);

    void setDisplayConversion(DisplayConversion conversion);
    // What the field shows while not editing.
    std::string displayText() const;

    TextStyle& style() { return style_; }
    const TextStyle& style() const { return style_; }
    void setFont(const Font& font) { style_.font = &font; setDirty(); }
    void setFontColour(Colour colour) { style_.fontColour = colour; setDirty(); }
    void setBackColour(Colour colour) { style_.backColour = colour; setDirty(); }
    void setFrameColour(Colour colour) { style_.frameColour = colour; setDirty(); }
    void setTextAlign(TextAlign align) { style_.align = align; setDirty(); }

    bool isEditing() const { return editing_; }
    const std::string& editText() const { return editText_; }
    // Caret position as a character index into editText().
    std::size_t caret() const { return caret_; }
    bool isAllSelected() const { return selectedAll_; }

    void beginEditing(std::size_t caret);
    // Keeps the edited text and tells the listener.
    void endEditing();
    void cancelEditing();

    void draw(DrawContext& context) override;
    MouseResponse onMouseDown(Point where, unsigned buttons) override;
    bool onKeyDown(const KeyEvent& key) override;
    void onFocusLost() override;

private:
    // Character index nearest to x while editing.
    std::size_t caretAt(int x) const;
    // Where the edited text starts, scrolled to keep the caret in the box.
    Point editOrigin() const;
    int scrollFor(int caretX) const;
    void replaceSelection();
    void stopEditing();

    std::string text_;
    DisplayConversion conversion_;
    TextStyle style_;

    bool editing_ = false;
    std::string editText_;
    std::size_t caret_ = 0;
    bool selectedAll_ = false; // editing starts with the whole text selected
};

} // namespace kit
