// The program section's file and MIDI-learn menus as a user works them:
// entries chosen in their pop-ups, the dialogs they open answered by a
// stand-in chooser (or by the desktop chooser with a scripted zenity), and
// what the plug-in, its files and its learned controllers make of it.

#include "support/AttachedEditor.h"
#include "EditorFixture.h"

#include "editor/CaptionMenu.h"
#include "editor/FileDialog.h"
#include "kit/MenuPopup.h"
#include "midilearn/MidiLearnMap.h"
#include "platform/FakeDialogProgram.h"
#include "platform/FileChooser.h"
#include "programs/ParameterTable.h"
#include "support/TempFolder.h"

#include <deque>
#include <filesystem>
#include <optional>

using namespace editortest;
using platform::FileChooserRequest;

namespace {

// The values are positions in the pop-up, counted from 0: choose() passes them straight to
// entryRect(), so their order must match the order of the menu's entries.
enum FileEntry { loadProgram, loadBank, saveProgram, saveBank, copyProgram, pasteProgram };
// These double as the values that currentIndex() is compared with, so learnOff must stay 0 and
// learnOn 1 for the checks on the shown entry to hold.
enum LearnEntry { learnOff, learnOn, exportMap, importMap, resetMap };

// Answers each dialog with the next queued path, or cancels (nullopt or
// nothing queued), and keeps every request.
class ScriptedChooser : public platform::FileChooser {
public:
    // Never cleared during a test, so an index counts dialogs from the test's start and back() is
    // the latest one.
    std::vector<FileChooserRequest> requests;
    std::deque<std::optional<std::string>> answers;

    // An empty queue and a queued nullopt end alike: path becomes empty and the result is false. A
    // queued path is used up by one dialog, so a second dialog after a single answer is cancelled.
    bool choose(const FileChooserRequest& request, std::string& path) override
    {
        requests.push_back(request);
        std::optional<std::string> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        path = answer.value_or("");
        return answer.has_value();
    }
};

std::string nameOf(kestu& plugin, int program)
{
    // Zeroed first, so the result is an empty string if the plug-in writes no name.
    char name[32] = {};
    plugin.getProgramNameIndexed(0, program, name);
    return name;
}

// A snapshot for comparing a program before and after an action. Equality covers the name and
// every value, and the floats must match exactly, with no tolerance.
struct ProgramState {
    std::string name;
    std::vector<float> values;
    friend bool operator==(const ProgramState&, const ProgramState&) = default;
};

// Reads the selected program only. To capture another one, select it first, as the paste test does
// with program 12.
ProgramState currentState(kestu& plugin)
{
    ProgramState state{nameOf(plugin, plugin.getProgram()), {}};
    for (int i = 0; i < kestu::parameterCount; ++i)
        state.values.push_back(plugin.getParameter(i));
    return state;
}

// Asks for each name by index, so the current program stays selected while the list is built.
std::vector<std::string> allNames(kestu& plugin)
{
    std::vector<std::string> names;
    for (int i = 0; i < kestu::programCount; ++i)
        names.push_back(nameOf(plugin, i));
    return names;
}

class EditorMenusTest : public EditorTest {
protected:
    ScriptedChooser chooser;
    testsupport::TempFolder files;

    void SetUp() override
    {
        // Nothing is queued yet, so a test that sets no answers sees each of its dialogs
        // cancelled.
        platform::setFileChooser(&chooser);
        ASSERT_TRUE(openEditor());
    }

    void TearDown() override
    {
        platform::setFileChooser(nullptr);
        // The learn map is the process's: leave it empty for the next test.
        plugin->setParameter(parameters::kMidiLearnMode, 1.0f);
    }

    // Pops the menu up with a click and clicks its entry, as a user does.
    void choose(const kit::PixelRect& menu, int entry)
    {
        const kit::Point at = centreOf(menu);
        window().click(at.x, at.y);
        idle();
        // The cast gives null both when no pop-up is open and when it is of another type. The
        // assertion then leaves only this helper, and the calling test runs on.
        auto* popup = dynamic_cast<kit::MenuPopup*>(editor->getFrame()->popup());
        ASSERT_NE(popup, nullptr);
        // Taken before the click, since choosing an entry may close the pop-up. The click goes to
        // the pop-up's own window, not the editor's, 3 to the right of the entry's left edge and
        // half-way down: top 20 and bottom 36 give 28.
        const kit::Rect rect = popup->entryRect(entry);
        window().lastPopup()->click(rect.left + 3, (rect.top + rect.bottom) / 2);
        idle();
    }
    void chooseFile(int entry) { choose(layout::program::fileMenu, entry); }
    void chooseLearn(int entry) { choose(layout::program::midiLearnMenu, entry); }

    CaptionMenu& fileMenu() { return control<CaptionMenu>(layout::program::fileMenuTag); }
    CaptionMenu& learnMenu() { return control<CaptionMenu>(layout::program::midiLearnMenuTag); }

    void rename(const std::string& name) { plugin->setProgramName(const_cast<char*>(name.c_str())); }

    void controller(int number, int value)
    {
        MidiBlock midi;
        midi.controller(0, number, value);
        plugin->processEvents(midi.list());
        float* nowhere[2] = {nullptr, nullptr};
        plugin->processReplacing(nullptr, nowhere, 16);
    }

    // Left-clicks the cutoff knob (in learn mode: selects it for learning).
    void clickCutoff()
    {
        const kit::Point at = centreOf(placement(parameters::kCutoff).rect);
        window().click(at.x, at.y);
        idle();
    }
};

TEST_F(EditorMenusTest, SaveProgramOffersTheProgramsNameAndSavesATypedNameAsAProgramFile)
{
    rename("Bass 1");
    idle();
    // The desktop's chooser, with zenity answering as if a name had been
    // typed without its extension.
    platform::setFileChooser(nullptr);
    FakeDialogPrograms programs;
    programs.install("zenity", "echo '" + files.file("my bass") + "'");
    const std::string startFile = files.file("earlier.fxp");
    plugin->synth().saveProgram(startFile, true); // the start folder is where the last file went

    chooseFile(saveProgram);

    ASSERT_EQ(programs.starts().size(), 1u);
    const auto arguments = programs.starts()[0];
    EXPECT_EQ(arguments.at(1), "--save");
    EXPECT_EQ(arguments.at(4), "--filename=" + files.path() + "/Bass 1.fxp");
    EXPECT_EQ(arguments.at(5), "--file-filter=fxp | *.fxp");
    const std::string saved = files.file("my bass.fxp");
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(std::filesystem::file_size(saved), 304u);
    EXPECT_EQ(plugin->synth().settingsStore().programPath, saved);
    EXPECT_EQ(fileMenu().currentIndex(), 0) << "the menu shows its caption again";

    // And back: the saved program loads over a changed one.
    const ProgramState before = currentState(*plugin);
    plugin->setParameter(parameters::kCutoff, 0.123f);
    rename("Changed");
    chooser.answers = {saved};
    platform::setFileChooser(&chooser);
    chooseFile(loadProgram);
    EXPECT_EQ(currentState(*plugin), before);
}

TEST_F(EditorMenusTest, EachFileEntryAsksForItsKindOfFileWhereTheLastOneWas)
{
    rename("Lead");
    plugin->synth().saveProgram(files.file("last.fxb"), false);
    const std::uintptr_t owner = window().systemHandle();

    for (int entry : {loadProgram, loadBank, saveProgram, saveBank})
        chooseFile(entry);

    const struct {
        FileChooserRequest::Mode mode;
        const char* extension;
        const char* defaultName;
    } expected[] = {
        {FileChooserRequest::Mode::open, "fxp", ""},
        {FileChooserRequest::Mode::open, "fxb", ""},
        {FileChooserRequest::Mode::save, "fxp", "Lead"},
        {FileChooserRequest::Mode::save, "fxb", ""},
    };
    ASSERT_EQ(chooser.requests.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const FileChooserRequest& request = chooser.requests[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(request.mode, expected[i].mode);
        ASSERT_EQ(request.filters.size(), 1u);
        EXPECT_EQ(request.filters[0].description, expected[i].extension);
        EXPECT_EQ(request.filters[0].pattern, std::string("*.") + expected[i].extension);
        EXPECT_EQ(request.defaultExtension, expected[i].extension);
        EXPECT_EQ(request.defaultName, expected[i].defaultName);
        EXPECT_EQ(request.confirmOverwrite, request.mode == FileChooserRequest::Mode::save);
        EXPECT_EQ(request.startLocation, files.file("last.fxb"));
        EXPECT_EQ(request.ownerWindow, owner) << "the dialog belongs to the editor's window";
    }
}

TEST_F(EditorMenusTest, CancellingALoadOrSaveChangesNoProgramAndNoStoredPath)
{
    idle();
    const std::vector<std::uint32_t> caption = pixelsIn(layout::program::fileMenu);
    const std::string stored = plugin->synth().settingsStore().programPath;
    const std::vector<std::string> names = allNames(*plugin);
    const ProgramState current = currentState(*plugin);

    for (int entry : {loadProgram, loadBank, saveProgram, saveBank}) {
        chooseFile(entry);
        EXPECT_EQ(fileMenu().currentIndex(), 0);
    }

    EXPECT_EQ(chooser.requests.size(), 4u);
    EXPECT_EQ(plugin->synth().settingsStore().programPath, stored);
    EXPECT_EQ(allNames(*plugin), names);
    EXPECT_EQ(currentState(*plugin), current);
    EXPECT_TRUE(std::filesystem::is_empty(files.path()));
    EXPECT_EQ(pixelsIn(layout::program::fileMenu), caption) << "\"file\" after every choice";
}

TEST_F(EditorMenusTest, PasteTakesTheProgramCopiedInAnotherInstance)
{
    auto other = std::make_unique<kestu>(&FakeHost::callback);
    auto* otherEditor = attachTestEditor(*other);
    other->setProgram(12);
    const ProgramState copied = currentState(*other);
    ASSERT_NE(currentState(*plugin), copied);
    ASSERT_TRUE(otherEditor->open(parentWindow()));
    kit::headless::HeadlessWindow* otherWindow = kit::headless::lastWindow();
    // "Copy Program" in the other instance's file menu.
    const kit::Point at = centreOf(layout::program::fileMenu);
    otherWindow->click(at.x, at.y);
    otherEditor->idle();
    auto* popup = dynamic_cast<kit::MenuPopup*>(otherEditor->getFrame()->popup());
    ASSERT_NE(popup, nullptr);
    const kit::Rect entry = popup->entryRect(copyProgram);
    otherWindow->lastPopup()->click(entry.left + 3, (entry.top + entry.bottom) / 2);
    otherEditor->idle();
    otherEditor->close();

    chooseFile(pasteProgram);

    EXPECT_EQ(currentState(*plugin), copied);
    EXPECT_EQ(currentState(*other), copied);
    EXPECT_TRUE(chooser.requests.empty()) << "copy and paste open no dialog";
}

TEST_F(EditorMenusTest, ResetEndsLearningRemovesEveryBindingAndShowsOff)
{
    idle();
    const std::vector<std::uint32_t> showingOff = pixelsIn(layout::program::midiLearnMenu);
    chooseLearn(learnOn);
    idle();
    EXPECT_NE(pixelsIn(layout::program::midiLearnMenu), showingOff) << "the menu shows \"on\"";
    EXPECT_EQ(learnMenu().currentIndex(), learnOn);
    EXPECT_EQ(plugin->getParameter(parameters::kMidiLearnMode), 1.0f);
    clickCutoff();
    controller(74, 100);
    ASSERT_EQ(midiLearnMap.parameters(74), std::vector<int>{parameters::kCutoff});

    chooseLearn(resetMap);

    EXPECT_EQ(learnMenu().currentIndex(), learnOff);
    idle();
    EXPECT_EQ(pixelsIn(layout::program::midiLearnMenu), showingOff);
    EXPECT_EQ(plugin->getParameter(parameters::kMidiLearnMode), 0.0f);
    EXPECT_TRUE(midiLearnMap.mapBytes().empty());
    const float cutoff = plugin->getParameter(parameters::kCutoff);
    controller(74, 3);
    EXPECT_EQ(plugin->getParameter(parameters::kCutoff), cutoff);
}

TEST_F(EditorMenusTest, LearningGoesOnBehindAMenuThatShowsOffAfterTheEditorReopens)
{
    chooseLearn(learnOn);
    closeEditor();
    ASSERT_TRUE(openEditor());

    EXPECT_EQ(learnMenu().currentIndex(), learnOff);
    EXPECT_EQ(learnMenu().entry(learnMenu().currentIndex()), "off");
    EXPECT_EQ(plugin->getParameter(parameters::kMidiLearnMode), 1.0f);
    const float cutoff = plugin->getParameter(parameters::kCutoff);
    clickCutoff();
    EXPECT_EQ(plugin->getParameter(parameters::kCutoff), cutoff) << "a click in learn mode moves nothing";
    controller(74, 127);
    EXPECT_EQ(midiLearnMap.parameters(74), std::vector<int>{parameters::kCutoff});
    controller(74, 0);
    EXPECT_EQ(plugin->getParameter(parameters::kCutoff), 0.0f);
}

TEST_F(EditorMenusTest, ExportAndImportEndLearningEvenWhenTheDialogIsCancelled)
{
    chooseLearn(learnOn);
    clickCutoff();
    controller(74, 100);
    chooseLearn(learnOn);
    EXPECT_EQ(plugin->getParameter(parameters::kMidiLearnMode), 1.0f);

    chooseLearn(exportMap); // cancelled

    EXPECT_EQ(learnMenu().currentIndex(), learnOff);
    EXPECT_EQ(plugin->getParameter(parameters::kMidiLearnMode), 0.0f);
    EXPECT_FALSE(midiLearnMap.isLearning());
    EXPECT_EQ(plugin->synth().settingsStore().midiLearnPath, "");
    EXPECT_TRUE(std::filesystem::is_empty(files.path()));
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].mode, FileChooserRequest::Mode::save);
    EXPECT_EQ(chooser.requests[0].filters[0].pattern, "*.ccm");

    // Confirmed: the file holds the binding, and importing it brings it back.
    const std::string map = files.file("layout.ccm");
    chooser.answers = {map};
    chooseLearn(exportMap);
    EXPECT_EQ(std::filesystem::file_size(map), 8u + 3u);
    EXPECT_EQ(plugin->synth().settingsStore().midiLearnPath, map);
    chooseLearn(resetMap);
    chooseLearn(learnOn);
    chooser.answers = {map};
    chooseLearn(importMap);
    EXPECT_EQ(learnMenu().currentIndex(), learnOff);
    EXPECT_FALSE(midiLearnMap.isLearning());
    EXPECT_EQ(midiLearnMap.parameters(74), std::vector<int>{parameters::kCutoff});
    EXPECT_EQ(chooser.requests.back().mode, FileChooserRequest::Mode::open);
    EXPECT_EQ(chooser.requests.back().startLocation, map);
}

TEST_F(EditorMenusTest, TheProgramListChecksTheCurrentProgramAndFollowsSelectionsAndRenames)
{
    auto& list = control<CaptionMenu>(layout::program::listTag);
    plugin->setProgram(5); // the host selects
    // The selection came from the plug-in's side, and the list is read only after an idle has let
    // the editor take it over.
    idle();
    EXPECT_EQ(list.currentIndex(), 5);

    rename("Renamed five");
    idle();
    EXPECT_EQ(list.entry(5), "Renamed five");
    EXPECT_EQ(list.entryCount(), 64);

    choose(layout::program::list, 40);
    EXPECT_EQ(plugin->getProgram(), 40);
    EXPECT_EQ(list.currentIndex(), 40);
    // Selecting program 40 leaves the new name of program 5 in the list.
    EXPECT_EQ(list.entry(5), "Renamed five");
    EXPECT_TRUE(list.checksCurrent());
}

// Builds requests without opening a dialog or an editor. The 77 is an arbitrary window handle that
// must come back unchanged as the owner.
TEST(FileDialogRequest, TheFirstFiltersExtensionIsTheDefaultAndLongTextsAreCutToTheDialogsFields)
{
    const FileDialog dialog(77);
    // 2001 characters with the slash, of which the name and the start location each keep the first
    // 1023.
    const std::string longPath = "/" + std::string(2000, 'a');
    const FileChooserRequest save =
        dialog.request(FileChooserRequest::Mode::save, longPath, {{"fxb", "*.fxb"}, {"fxp", "*.fxp"}}, longPath);
    EXPECT_EQ(save.defaultExtension, "fxb");
    EXPECT_EQ(save.defaultName, longPath.substr(0, 1023));
    EXPECT_EQ(save.startLocation, longPath.substr(0, 1023));
    EXPECT_TRUE(save.confirmOverwrite);
    EXPECT_EQ(save.ownerWindow, 77u);

    // No filter gives no extension, and neither does "*", which has no dot. The ten letters of
    // "abcdefghij" are cut to seven, "abcdefg".
    const struct {
        FileDialog::FilterList filters;
        const char* extension;
    } cases[] = {{{}, ""}, {{{"any", "*"}}, ""}, {{{"long", "*.abcdefghij"}}, "abcdefg"}};
    for (const auto& c : cases) {
        const FileChooserRequest open = dialog.request(FileChooserRequest::Mode::open, "", c.filters, "");
        EXPECT_EQ(open.defaultExtension, c.extension);
        EXPECT_FALSE(open.confirmOverwrite);
    }
}

} // namespace
