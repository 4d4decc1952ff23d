#pragma once

#include "kit/NativeWindow.h"
#include "kit/Scale.h"

namespace kit {

// Stands between a window, which reports device pixels, and a listener that
// works in the editor's own pixels (a pop-up menu): positions are divided
// by the scale on the way through, everything else passes as it is.
class ScaledInput : public WindowListener {
public:
    ScaledInput(WindowListener& target, Scale scale) : target_(&target), scale_(scale) {}

    void mouseDown(int x, int y, unsigned state) override;
    void mouseUp(int x, int y, unsigned state) override;
    void mouseMoved(int x, int y, unsigned state) override;
    void wheel(int x, int y, float distance, unsigned state) override;
    bool keyDown(const KeyEvent& key) override;
    void filesDropped(int x, int y, const std::vector<std::string>& paths) override;
    void exposed(const PixelRect& area) override;
    void focusLost() override;

private:
    WindowListener* target_;
    Scale scale_;
};

} // namespace kit
