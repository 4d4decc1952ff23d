#pragma once

#include "kit/Control.h"
#include "kit/Frame.h"
#include "standalone/LinkStatus.h"

#include <chrono>
#include <string>

namespace kit {
class ParamDisplay;
}

namespace standalone {

class PortMenu;

// The strip under the panel with what a host would otherwise show: JACK's
// rate and block (or the latest news), its load and xruns, and two menus
// that connect the MIDI input and the audio outputs to other clients' ports.
class StatusBar : public kit::Frame, public kit::ControlListener {
public:
    static constexpr int height = 20;

    StatusBar(LinkStatus link, int width, kit::Scale scale);
    ~StatusBar() override;

    // Refreshes the status text; news shows for a few seconds instead.
    void update();
    void showMessage(std::string text);
    // The texts shown now, as a user reads them: the link, and its load.
    const std::string& text() const;
    const std::string& loadText() const;
    // Where the link's text is, in the bar's own pixels.
    kit::Rect textArea() const;

    void draw(kit::DrawContext& context) override;

    // A port chosen in one of the menus.
    void controlChanged(kit::DrawContext*, kit::Control* control) override;

private:

    LinkStatus link_;
    kit::ParamDisplay* status_ = nullptr;
    kit::ParamDisplay* load_ = nullptr;
    PortMenu* midiMenu_ = nullptr;
    PortMenu* audioMenu_ = nullptr;
    std::string message_;
    std::chrono::steady_clock::time_point messageUntil_{};
};

} // namespace standalone
