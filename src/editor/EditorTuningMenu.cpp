// The tuning's place on the panel: its name along the top of the speaker
// grille, and the menu a click there opens (a scale, a keyboard map, equal
// temperament, following an MTS-ESP master).

#include "editor/CaptionMenu.h"
#include "editor/ControlLayout.h"
#include "editor/Editor.h"
#include "editor/FileDialog.h"
#include "kit/Font.h"
#include "kit/Frame.h"
#include "settings/SettingsStore.h"

#include <string>

namespace {

kit::Rect rectOf(const kit::PixelRect& r)
{
    return kit::Rect::from(r);
}

enum TuningEntry { loadScaleEntry, loadMapEntry, equalEntry, mtsEntry, mtsWhileHeldEntry };

const FileDialog::FilterList scaleFilters{{"scl", "*.scl"}};
const FileDialog::FilterList mapFilters{{"kbm", "*.kbm"}};

// How long a refused file's reason stays in the tuning's place.
constexpr auto kNoticeTime = std::chrono::seconds(5);

// The text cut to the width, with an ellipsis where it was cut.
std::string fitted(const std::string& text, const kit::Font& font, int width)
{
    if (font.textWidth(text) <= width)
        return text;
    std::string cut = text;
    while (!cut.empty() && font.textWidth(cut + "...") > width)
        cut.pop_back();
    return cut + "...";
}

} // namespace

void Editor::buildTuningSection()
{
    namespace program = layout::program;
    auto menu = std::make_unique<CaptionMenu>(rectOf(program::tuningMenu), this, program::tuningMenuTag, false);
    menu->setTextAlign(kit::TextAlign::kLeft);
    for (const char* entry : {"Load Scale (.scl)", "Load Keyboard Map (.kbm)", "12-TET", "Follow MTS-ESP",
                              "Follow MTS-ESP, Held Notes Too"})
        menu->addEntry(entry);
    menu->setCheckCurrent(true);
    tuningMenu = frame->addView(std::move(menu));
    showTuning();
}

void Editor::idle()
{
    showTuning();
    PluginEditor::idle();
}

void Editor::showTuning()
{
    if (tuningMenu == nullptr)
        return;
    const bool noticeShown = !tuningNotice.empty() && std::chrono::steady_clock::now() < tuningNoticeUntil;
    if (!noticeShown)
        tuningNotice.clear();
    const std::string text = noticeShown ? tuningNotice : "tuning: " + owner->tuningName();
    const std::string shown = fitted(text, *tuningMenu->style().font, tuningMenu->rect().width() - 2);
    if (shown != tuningMenu->caption())
        tuningMenu->setCaption(shown);
    // The menu checks what is chosen; the two file entries check a scale.
    int chosen = equalEntry;
    switch (owner->tuningChoice()) {
    case EditablePlugin::TuningChoice::kScala:
        chosen = loadScaleEntry;
        break;
    case EditablePlugin::TuningChoice::kMtsEsp:
        chosen = mtsEntry;
        break;
    case EditablePlugin::TuningChoice::kMtsEspWhileHeld:
        chosen = mtsWhileHeldEntry;
        break;
    case EditablePlugin::TuningChoice::kEqual:
        break;
    }
    if (tuningMenu->currentIndex() != chosen)
        tuningMenu->setCurrent(chosen);
}

void Editor::tuningMenuChosen(int entry)
{
    switch (entry) {
    case loadScaleEntry:
    case loadMapEntry:
        deferDialog([this, entry] {
            FileDialog dialog(dialogOwner());
            std::string path;
            dialog.chooseOpen(path, {}, entry == loadScaleEntry ? scaleFilters : mapFilters,
                              owner->settingsStore().tuningPath);
            loadTuningFile(path);
        });
        break;
    case equalEntry:
        owner->resetTuning();
        break;
    case mtsEntry:
    case mtsWhileHeldEntry:
        owner->followMtsEsp(entry == mtsWhileHeldEntry);
        break;
    default:
        break;
    }
    showTuning();
}

void Editor::loadTuningFile(const std::string& path)
{
    const std::string refusal = owner->loadTuningFile(path);
    if (!refusal.empty()) {
        tuningNotice = refusal;
        tuningNoticeUntil = std::chrono::steady_clock::now() + kNoticeTime;
    } else {
        tuningNotice.clear();
    }
    showTuning();
}
