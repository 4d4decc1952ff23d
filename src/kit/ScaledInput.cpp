#include "kit/ScaledInput.h"

namespace kit {

void ScaledInput::mouseDown(int x, int y, unsigned state)
{
    target_->mouseDown(scale_.toLogical(x), scale_.toLogical(y), state);
}

void ScaledInput::mouseUp(int x, int y, unsigned state)
{
    target_->mouseUp(scale_.toLogical(x), scale_.toLogical(y), state);
}

void ScaledInput::mouseMoved(int x, int y, unsigned state)
{
    target_->mouseMoved(scale_.toLogical(x), scale_.toLogical(y), state);
}

void ScaledInput::wheel(int x, int y, float distance, unsigned state)
{
    target_->wheel(scale_.toLogical(x), scale_.toLogical(y), distance, state);
}

bool ScaledInput::keyDown(const KeyEvent& key) { return target_->keyDown(key); }

void ScaledInput::filesDropped(int x, int y, const std::vector<std::string>& paths)
{
    target_->filesDropped(scale_.toLogical(x), scale_.toLogical(y), paths);
}

void ScaledInput::exposed(const PixelRect& area)
{
    target_->exposed(scale_.covering(Rect::from(area)).toPixelRect());
}

void ScaledInput::focusLost() { target_->focusLost(); }

} // namespace kit
