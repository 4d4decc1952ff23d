#include "standalone/StatusBar.h"

#include "standalone/JackLink.h"

#include "kit/OptionMenu.h"
#include "kit/ParamDisplay.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace standalone {

namespace {

constexpr kit::Colour barColour = {0x20, 0x20, 0x20};
constexpr kit::Colour textColour = {0xE0, 0xE0, 0xE0};
constexpr kit::Colour edgeColour = {0x60, 0x60, 0x60};
constexpr auto messageTime = std::chrono::seconds(6);

} // namespace

// A menu of other clients' ports under a fixed caption; its entries are
// read from JACK each time it opens, ticked where connected, and choosing
// one connects or disconnects it.
class PortMenu : public kit::OptionMenu {
public:
    using Lister = std::function<std::vector<JackLink::PortChoice>()>;

    PortMenu(const kit::Rect& rect, kit::ControlListener* listener, std::string caption, Lister list)
        : OptionMenu(rect, listener, 0), caption_(std::move(caption)), list_(std::move(list))
    {
    }

    const std::string& portAt(int index) const { return ports_.at(static_cast<std::size_t>(index)); }

    void draw(kit::DrawContext& context) override
    {
        context.fillRect(rect(), style().backColour);
        context.frameRect(rect(), style().frameColour);
        context.drawText(caption_, rect(), *style().font, style().fontColour, style().align);
    }

    kit::MouseResponse onMouseDown(kit::Point where, unsigned buttons) override
    {
        removeAllEntries();
        ports_.clear();
        for (const JackLink::PortChoice& port : list_()) {
            addEntry((port.connected ? "[x] " : "[  ] ") + port.name);
            ports_.push_back(port.name);
        }
        if (ports_.empty())
            return kit::MouseResponse::kHandled;
        return OptionMenu::onMouseDown(where, buttons);
    }

private:
    std::string caption_;
    Lister list_;
    std::vector<std::string> ports_;
};

StatusBar::StatusBar(JackLink& jack, int width, kit::Scale scale)
    : Frame(kit::Rect::fromSize(0, 0, width, height), scale), jack_(jack)
{
    const int menuWidth = 110;
    auto status = std::make_unique<kit::ParamDisplay>(kit::Rect(4, 2, width - 2 * menuWidth - 12, height - 2));
    status->setBackColour(barColour);
    status->setFrameColour(barColour);
    status->setFontColour(textColour);
    status->setTextAlign(kit::TextAlign::kLeft);
    status_ = addView(std::move(status));

    auto styled = [](PortMenu& menu) {
        menu.setBackColour(barColour);
        menu.setFrameColour(edgeColour);
        menu.setFontColour(textColour);
        menu.setPopupCorner(kit::OptionMenu::PopupCorner::kBottomLeft);
    };
    midiMenu_ = addView(std::make_unique<PortMenu>(
        kit::Rect(width - 2 * menuWidth - 8, 2, width - menuWidth - 8, height - 2), this, "MIDI in...",
        [this] { return jack_.midiSources(); }));
    audioMenu_ = addView(std::make_unique<PortMenu>(kit::Rect(width - menuWidth - 4, 2, width - 4, height - 2), this,
                                                     "Audio out...", [this] { return jack_.audioDestinations(); }));
    styled(*midiMenu_);
    styled(*audioMenu_);
    update();
}

StatusBar::~StatusBar() = default;

void StatusBar::update()
{
    std::string text;
    if (!message_.empty() && std::chrono::steady_clock::now() < messageUntil_) {
        text = message_;
    } else if (const JackStatus status = jack_.status(); status.connected) {
        char line[160];
        std::snprintf(line, sizeof line, "JACK %u Hz, %u frames, load %.0f %%, %llu xruns", status.sampleRate,
                      status.blockSize, static_cast<double>(status.load),
                      static_cast<unsigned long long>(status.xruns));
        text = line;
    } else {
        text = "JACK: no server, waiting for one";
    }
    if (text != status_->text())
        status_->setText(text);
}

void StatusBar::showMessage(std::string text)
{
    message_ = std::move(text);
    messageUntil_ = std::chrono::steady_clock::now() + messageTime;
    update();
}

const std::string& StatusBar::text() const
{
    return status_->text();
}

void StatusBar::controlChanged(kit::DrawContext*, kit::Control* control)
{
    auto* menu = static_cast<PortMenu*>(control);
    const int chosen = menu->currentIndex();
    if (chosen < 0 || chosen >= menu->entryCount())
        return;
    if (menu == midiMenu_)
        jack_.toggleMidiSource(menu->portAt(chosen));
    else if (menu == audioMenu_)
        jack_.toggleAudioDestination(menu->portAt(chosen));
}

void StatusBar::draw(kit::DrawContext& context)
{
    context.fillRect(rect(), barColour);
}

} // namespace standalone
