#include "standalone/StatusBar.h"

#include "kit/OptionMenu.h"
#include "kit/ParamDisplay.h"

#include <cstdio>
#include <vector>

namespace standalone {

namespace {

constexpr kit::Colour barColour{0x20, 0x20, 0x20};
constexpr kit::Colour textColour{0xE0, 0xE0, 0xE0};
constexpr kit::Colour edgeColour{0x60, 0x60, 0x60};
constexpr auto messageTime = std::chrono::seconds(6);
constexpr int menuWidth = 100;
constexpr int loadWidth = 120;

kit::ParamDisplay* addText(kit::Frame& frame, const kit::Rect& area, kit::TextAlign align)
{
    auto text = std::make_unique<kit::ParamDisplay>(area);
    text->setBackColour(barColour);
    text->setFrameColour(barColour);
    text->setFontColour(textColour);
    text->setTextAlign(align);
    return frame.addView(std::move(text));
}

} // namespace

// A menu of other clients' ports under a fixed caption; its entries are
// read afresh each time it opens, ticked where connected, and choosing one
// connects or disconnects it.
class PortMenu : public kit::OptionMenu {
public:
    using Lister = std::function<std::vector<PortChoice>()>;

    PortMenu(const kit::Rect& rect, kit::ControlListener* listener, std::string caption, Lister list)
        : OptionMenu(rect, listener, 0), caption_(std::move(caption)), list_(std::move(list))
    {
        setBackColour(barColour);
        setFrameColour(edgeColour);
        setFontColour(textColour);
        setPopupCorner(PopupCorner::kBottomLeft);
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
        for (const PortChoice& port : list_()) {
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

StatusBar::StatusBar(LinkStatus link, int width, kit::Scale scale)
    : Frame(kit::Rect::fromSize(0, 0, width, height), scale), link_(std::move(link))
{
    const int menusLeft = width - 2 * menuWidth - 8;
    const int loadLeft = menusLeft - loadWidth - 4;
    status_ = addText(*this, kit::Rect(4, 2, loadLeft - 4, height - 2), kit::TextAlign::kLeft);
    load_ = addText(*this, kit::Rect(loadLeft, 2, menusLeft - 4, height - 2), kit::TextAlign::kRight);
    midiMenu_ = addView(std::make_unique<PortMenu>(kit::Rect(menusLeft, 2, menusLeft + menuWidth, height - 2), this,
                                                   "MIDI in...", link_.midiSources));
    audioMenu_ = addView(std::make_unique<PortMenu>(kit::Rect(width - menuWidth - 4, 2, width - 4, height - 2), this,
                                                    "Audio out...", link_.audioDestinations));
    update();
}

StatusBar::~StatusBar() = default;

void StatusBar::update()
{
    const JackStatus status = link_.status();
    std::string text;
    std::string load;
    if (!message_.empty() && std::chrono::steady_clock::now() < messageUntil_) {
        text = message_;
    } else if (status.connected) {
        text = "JACK " + std::to_string(status.sampleRate) + " Hz, " + std::to_string(status.blockSize) + " frames";
    } else {
        text = "JACK: no server, waiting for one";
    }
    if (status.connected) {
        char line[64];
        std::snprintf(line, sizeof line, "load %.0f %%, %llu xruns", static_cast<double>(status.load),
                      static_cast<unsigned long long>(status.xruns));
        load = line;
    }
    if (text != status_->text())
        status_->setText(text);
    if (load != load_->text())
        load_->setText(load);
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

const std::string& StatusBar::loadText() const
{
    return load_->text();
}

kit::Rect StatusBar::textArea() const
{
    return status_->rect();
}

void StatusBar::draw(kit::DrawContext& context)
{
    context.fillRect(rect(), barColour);
}

void StatusBar::controlChanged(kit::DrawContext*, kit::Control* control)
{
    auto* menu = static_cast<PortMenu*>(control);
    const int chosen = menu->currentIndex();
    if (chosen < 0 || chosen >= menu->entryCount())
        return;
    if (menu == midiMenu_)
        link_.toggleMidiSource(menu->portAt(chosen));
    else if (menu == audioMenu_)
        link_.toggleAudioDestination(menu->portAt(chosen));
}

} // namespace standalone
