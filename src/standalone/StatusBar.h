#pragma once

#include "kit/Control.h"
#include "kit/Frame.h"

#include <chrono>
#include <string>

namespace kit {
class ParamDisplay;
}

namespace standalone {

class JackLink;
class PortMenu;

// The strip under the panel with what a host would otherwise show: JACK's
// rate, block, load and xruns (or the latest news), and two menus that
// connect the MIDI input and the audio outputs to other clients' ports.
class StatusBar : public kit::Frame, public kit::ControlListener {
public:
    static constexpr int height = 20;

    StatusBar(JackLink& jack, int width, kit::Scale scale);
    ~StatusBar() override;

    // Refreshes the status text; news shows for a few seconds instead.
    void update();
    void showMessage(std::string text);
    // The text shown now, as a user reads it.
    const std::string& text() const;

    void draw(kit::DrawContext& context) override;

    // A port chosen in one of the menus.
    void controlChanged(kit::DrawContext*, kit::Control* control) override;

private:

    JackLink& jack_;
    kit::ParamDisplay* status_ = nullptr;
    PortMenu* midiMenu_ = nullptr;
    PortMenu* audioMenu_ = nullptr;
    std::string message_;
    std::chrono::steady_clock::time_point messageUntil_{};
};

} // namespace standalone
