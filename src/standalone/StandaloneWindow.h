#pragma once

#include <memory>
#include <string>

namespace core {
class Synth;
}

namespace standalone {

class JackLink;
class StatusBar;

// The program's top-level window, titled "Kestu": the synth's editor at the
// scale it chooses, with the status bar under it. Closing it quits.
class StandaloneWindow {
public:
    // Nothing when there is no display to open a window on.
    static std::unique_ptr<StandaloneWindow> open(core::Synth& synth, JackLink& jack);
    ~StandaloneWindow();
    StandaloneWindow(const StandaloneWindow&) = delete;
    StandaloneWindow& operator=(const StandaloneWindow&) = delete;

    // One turn of the window's loop: its own events, the editor's, the bar.
    void idle();
    bool closeRequested() const { return closeRequested_; }
    void showMessage(std::string text);
    // The editor asks for another size (its scale changed).
    bool resizeEditor(int width, int height);

    const StatusBar& statusBar() const { return *bar_; }

private:
    struct X11;
    StandaloneWindow(core::Synth& synth, std::unique_ptr<X11> x11, std::unique_ptr<StatusBar> bar);
    void layout(int editorWidth, int editorHeight);

    core::Synth& synth_;
    std::unique_ptr<X11> x11_;
    std::unique_ptr<StatusBar> bar_;
    bool closeRequested_ = false;
    int statusTicks_ = 0;
};

} // namespace standalone
