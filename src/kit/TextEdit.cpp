#include "kit/TextEdit.h"

#include "kit/Frame.h"

#include <algorithm>
#include <cstdlib>

namespace kit {

namespace {

// Latin-1 characters that can be typed into a field.
bool isPrintable(unsigned char c) { return c >= 32 && c != 127 && !(c >= 128 && c < 160); }

// Room between the box's edge and the caret when the text is scrolled.
constexpr int kEdgeMargin = 2;

} // namespace

TextEdit::TextEdit(const Rect& rect, ControlListener* listener, int tag, std::string text)
    : Control(rect, listener, tag), text_(std::move(text))
{
    if (text_.size() > kMaxLength) text_.resize(kMaxLength);
}

TextEdit::~TextEdit() = default;

void TextEdit::setText(std::string text)
{
    if (text.size() > kMaxLength) text.resize(kMaxLength);
    if (text == text_) return;
    text_ = std::move(text);
    setDirty();
}

void TextEdit::setDisplayConversion(DisplayConversion conversion)
{
    conversion_ = std::move(conversion);
    setDirty();
}

std::string TextEdit::displayText() const { return conversion_ ? conversion_(text_) : text_; }

void TextEdit::beginEditing(std::size_t caret)
{
    editing_ = true;
    editText_ = text_;
    caret_ = std::min(caret, editText_.size());
    selectedAll_ = true;
    setDirty();
    if (frame()) frame()->setFocusView(this);
}

void TextEdit::stopEditing()
{
    editing_ = false;
    selectedAll_ = false;
    editText_.clear();
    caret_ = 0;
    setDirty();
    // editing_ is already false here, so if giving up the focus calls onFocusLost(), endEditing()
    // returns at once and the edit is not reported twice.
    if (frame() && frame()->focusView() == this) frame()->setFocusView(nullptr);
}

void TextEdit::endEditing()
{
    if (!editing_) return;
    std::string edited = editText_;
    stopEditing();
    text_ = std::move(edited);
    changedInOneEdit();
}

void TextEdit::cancelEditing()
{
    if (editing_) stopEditing();
}

void TextEdit::onFocusLost() { endEditing(); }

// Returns how far the text must move left to bring the caret inside the margins; negative means
// right. With box.right = 100, a caret at 130 gives 32 and lands at 98. With box.left = 10, a
// caret at 5 gives -7 and lands at 12.
int TextEdit::scrollFor(int caretX) const
{
    const Rect box = rect();
    if (caretX > box.right - kEdgeMargin) return caretX - (box.right - kEdgeMargin);
    if (caretX < box.left + kEdgeMargin) return caretX - (box.left + kEdgeMargin);
    return 0;
}

Point TextEdit::editOrigin() const
{
    const Font& font = *style_.font;
    Point origin = DrawContext::textOrigin(editText_, rect(), font, style_.align);
    // This is the caret's place before scrolling, measured from the text in front of it.
    const int caretX = origin.x + font.textWidth(std::string_view(editText_).substr(0, caret_));
    origin.x -= scrollFor(caretX);
    return origin;
}

std::size_t TextEdit::caretAt(int logicalX) const
{
    // Measured where the text is drawn: in device pixels with the font for the frame's scale.
    const Scale scale = frame() != nullptr ? frame()->scale() : Scale();
    const Font& font = fonts::scaled(*style_.font, scale);
    const int x = scale.toDevice(logicalX);
    const Point origin = scale.toDevice(editOrigin());
    std::size_t best = 0;
    int bestDistance = std::abs(x - origin.x);
    int pen = origin.x;
    for (std::size_t i = 0; i < editText_.size(); ++i) {
        pen += font.glyph(static_cast<unsigned char>(editText_[i])).advance;
        const int distance = std::abs(x - pen);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i + 1;
        }
    }
    return best;
}

void TextEdit::draw(DrawContext& context)
{
    const Rect box = rect();
    context.fillRect(box, style_.backColour);
    context.frameRect(box, style_.frameColour);
    const Font& font = *style_.font;
    if (!editing_) {
        context.drawText(displayText(), box, font, style_.fontColour, style_.align);
        return;
    }

    // While editing, the text stays inside the box and scrolls to keep the caret in view.
    const Rect savedClip = context.clip();
    context.setClip(savedClip.intersection(box.inset(1, 1)));
    // Selection and caret follow the scaled font's own advances, in device pixels.
    const Font& deviceFont = fonts::scaled(font, context.scale());
    const Point origin = context.scale().toDevice(editOrigin());
    const int cellTop = origin.y - deviceFont.ascent;
    if (selectedAll_ && !editText_.empty()) {
        const Rect selection{origin.x, cellTop, origin.x + deviceFont.textWidth(editText_),
                             cellTop + deviceFont.lineHeight()};
        context.fillDeviceRect(selection, style_.fontColour);
        context.drawDeviceText(editText_, origin, deviceFont,
                               style_.backColour.isTransparent() ? kBlack : style_.backColour);
    } else {
        context.drawDeviceText(editText_, origin, deviceFont, style_.fontColour);
    }
    const int caretX = origin.x + deviceFont.textWidth(std::string_view(editText_).substr(0, caret_));
    const int caretWidth = std::max(1, context.scale().toDevice(1));
    context.fillDeviceRect({caretX, cellTop, caretX + caretWidth, cellTop + deviceFont.lineHeight()},
                           style_.fontColour);
    context.setClip(savedClip);
}

MouseResponse TextEdit::onMouseDown(Point where, unsigned buttons)
{
    if (!(buttons & kLeftButton)) return MouseResponse::kIgnored;
    if (editing_) {
        selectedAll_ = false;
        // caretAt() still works from the old caret_, whose scroll position is the one on screen.
        caret_ = caretAt(where.x);
        setDirty();
    } else {
        beginEditing(text_.size());
    }
    return MouseResponse::kHandled;
}

void TextEdit::replaceSelection()
{
    if (!selectedAll_) return;
    editText_.clear();
    caret_ = 0;
    selectedAll_ = false;
}

bool TextEdit::onKeyDown(const KeyEvent& key)
{
    if (!editing_) return false;
    switch (key.key) {
    case Key::kCharacter: {
        const auto c = static_cast<unsigned char>(key.character);
        // Shortcuts with Ctrl or Alt belong to the host.
        if ((key.state & (kControl | kAlt)) || !isPrintable(c)) return false;
        // Clearing the selection before the length check lets typing replace a selected text that
        // is already at kMaxLength. Without a selection, a character beyond the limit is dropped,
        // yet the key counts as used.
        replaceSelection();
        if (editText_.size() < kMaxLength) editText_.insert(caret_++, 1, static_cast<char>(c));
        break;
    }
    case Key::kBackspace:
        if (selectedAll_)
            replaceSelection();
        else if (caret_ > 0)
            editText_.erase(--caret_, 1);
        break;
    case Key::kDelete:
        if (selectedAll_)
            replaceSelection();
        else if (caret_ < editText_.size())
            editText_.erase(caret_, 1);
        break;
    case Key::kLeft:
        // With everything selected, the arrow only drops the selection and the caret stays where
        // it was.
        if (caret_ > 0 && !selectedAll_) --caret_;
        selectedAll_ = false;
        break;
    case Key::kRight:
        if (caret_ < editText_.size() && !selectedAll_) ++caret_;
        selectedAll_ = false;
        break;
    case Key::kHome:
        caret_ = 0;
        selectedAll_ = false;
        break;
    case Key::kEnd:
        caret_ = editText_.size();
        selectedAll_ = false;
        break;
    case Key::kReturn:
    case Key::kTab:
        // Returns directly, since ending the edit has already marked the field dirty.
        endEditing();
        return true;
    case Key::kEscape:
        cancelEditing();
        return true;
    default:
        return false;
    }
    setDirty();
    return true;
}

} // namespace kit
