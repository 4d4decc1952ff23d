// The editor's scale: where it comes from, the menu that picks it, and the
// window built again when it changes while open.

#include "editor/ControlLayout.h"
#include "editor/Editor.h"
#include "editor/EditorFrame.h"
#include "editor/ScaleChoice.h"
#include "kit/MenuPopup.h"
#include "settings/SettingsStore.h"

#include <string>
#include <vector>

namespace {

// After the scales themselves.
constexpr int followDesktopEntry = static_cast<int>(kit::Scale::percents.size());

} // namespace

kit::Scale Editor::scale() const
{
    if (requestedScale)
        return *requestedScale;
    if (const auto chosen = scalechoice::load(owner->settingsStore().registryKey))
        return *chosen;
    return kit::Scale::nearest(kit::currentDesktopScaleProbe()(systemWindow));
}

void Editor::size(int& width, int& height)
{
    if (frame == nullptr)
        sizeRectFor(scale());
    PluginEditor::size(width, height);
}

void Editor::setScale(float factor)
{
    requestedScale = kit::Scale::nearest(factor);
    rescaleWhenIdle();
}

void Editor::openScaleMenu(kit::Point where)
{
    if (frame == nullptr)
        return;
    std::vector<std::string> entries;
    for (int percent : kit::Scale::percents)
        entries.push_back(std::to_string(percent) + " %");
    entries.emplace_back("Follow the desktop");
    const auto chosen = scalechoice::load(owner->settingsStore().registryKey);
    const int checked = chosen ? chosen->index() : followDesktopEntry;
    frame->openPopup(std::make_unique<kit::MenuPopup>(std::move(entries), checked, 0, kit::fonts::arial9(),
                                                      [this](int entry) { scaleChosen(entry); }),
                     where);
}

void Editor::scaleChosen(int entry)
{
    if (entry < 0 || entry > followDesktopEntry)
        return;
    std::optional<kit::Scale> choice;
    if (entry < followDesktopEntry)
        choice = kit::Scale::ofPercent(kit::Scale::percents[static_cast<std::size_t>(entry)]);
    scalechoice::save(owner->settingsStore().registryKey, choice);
    // The user's pick is the latest word, over the host's too; following the
    // desktop hands the choice back.
    requestedScale = choice;
    rescaleWhenIdle();
}

void Editor::rescaleWhenIdle()
{
    if (frame == nullptr)
        return; // the next open (and getRect before it) takes the new scale
    rescalePending = true;
    postUpdate();
}

void Editor::runRescale()
{
    if (!rescalePending)
        return;
    rescalePending = false;
    const kit::Scale wanted = scale();
    if (frame == nullptr || wanted == shownScale)
        return;
    // A host that cannot resize its window keeps this size until the next open.
    if (!owner->hostCanResize())
        return;
    void* parent = systemWindow;
    close();
    open(parent);
    owner->resizeWindow(wanted.toDevice(layout::backgroundWidth), wanted.toDevice(layout::backgroundHeight));
}
