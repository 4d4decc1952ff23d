// The file and MIDI-learn menus of the program section, and the dialogs
// they open.

#include "editor/CaptionMenu.h"
#include "editor/Editor.h"
#include "editor/FileDialog.h"
#include "settings/SettingsStore.h"

#include <string>

namespace {

enum FileMenuEntry { loadProgramEntry, loadBankEntry, saveProgramEntry, saveBankEntry, copyEntry, pasteEntry };
enum MidiLearnEntry { learnOffEntry, learnOnEntry, exportEntry, importEntry, resetEntry };

const FileDialog::FilterList programFilters{{"fxp", "*.fxp"}};
const FileDialog::FilterList bankFilters{{"fxb", "*.fxb"}};
const FileDialog::FilterList midiLearnFilters{{"ccm", "*.ccm"}};

} // namespace

std::uintptr_t Editor::dialogOwner() const
{
    return frame != nullptr && frame->window() != nullptr ? frame->window()->systemHandle() : 0;
}

void Editor::deferDialog(std::function<void()> choice)
{
    deferredDialog = std::move(choice);
    postUpdate();
}

void Editor::runDeferredDialog()
{
    std::function<void()> choice = std::move(deferredDialog);
    deferredDialog = nullptr;
    // Closed meanwhile: the choice went with the window.
    if (choice && frame != nullptr)
        choice();
}

void Editor::fileMenuChosen(int entry)
{
    // The menu always shows its caption and offers every entry again.
    fileMenu->setCurrent(0);
    switch (entry) {
    case copyEntry:
        owner->copyCurrentProgram();
        break;
    case pasteEntry:
        owner->pasteProgram();
        break;
    case loadProgramEntry:
    case loadBankEntry:
    case saveProgramEntry:
    case saveBankEntry:
        deferDialog([this, entry] { loadOrSaveWithDialog(entry); });
        break;
    default:
        break;
    }
}

void Editor::loadOrSaveWithDialog(int entry)
{
    FileDialog dialog(dialogOwner());
    const std::string startFolder = owner->settingsStore().programPath;
    // A cancelled dialog gives an empty path, with which the plug-in's
    // loads and saves do nothing.
    std::string path;
    switch (entry) {
    case loadProgramEntry:
        dialog.chooseOpen(path, {}, programFilters, startFolder);
        owner->loadProgram(path, true);
        break;
    case loadBankEntry:
        dialog.chooseOpen(path, {}, bankFilters, startFolder);
        owner->loadProgram(path, false);
        break;
    case saveProgramEntry:
        dialog.chooseSave(path, owner->programNameAt(owner->currentProgramNumber()), programFilters, startFolder);
        owner->saveProgram(path, true);
        break;
    case saveBankEntry:
        dialog.chooseSave(path, {}, bankFilters, startFolder);
        owner->saveProgram(path, false);
        break;
    default:
        break;
    }
}

void Editor::midiLearnMenuChosen(int entry)
{
    switch (entry) {
    case exportEntry:
    case importEntry:
        // Both end learning, whether or not a file is chosen; the menu says so.
        midiLearnMenu->setCurrent(learnOffEntry);
        deferDialog([this, entry] { exportOrImportWithDialog(entry); });
        break;
    default:
        // The entries' numbers are the plug-in's learn modes: off, on, reset.
        if (entry == resetEntry)
            midiLearnMenu->setCurrent(learnOffEntry);
        owner->setLearnMode(entry);
        break;
    }
}

void Editor::exportOrImportWithDialog(int entry)
{
    FileDialog dialog(dialogOwner());
    const std::string startFolder = owner->settingsStore().midiLearnPath;
    std::string path;
    if (entry == exportEntry) {
        dialog.chooseSave(path, {}, midiLearnFilters, startFolder);
        owner->exportMidiLearn(path);
    } else {
        dialog.chooseOpen(path, {}, midiLearnFilters, startFolder);
        owner->importMidiLearn(path);
    }
}
