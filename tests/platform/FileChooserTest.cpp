// The desktop file chooser as the editor drives it, with zenity and kdialog
// replaced by scripts that record how they were started and answer like the
// real programs (or crash, or print garbage).

#include "FakeDialogProgram.h"
#include "platform/FileChooser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using platform::FileChooserRequest;
using Arguments = std::vector<std::string>;

namespace {

// True only when the process has no children at all, running or ended but unreaped, which is when
// waitpid fails with ECHILD. With WNOHANG a running child gives 0 instead of blocking, and an
// unreaped one gives its pid, so both count as left over. That last case also reaps the child.
bool noChildLeft()
{
    errno = 0;
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Every field is set here. The default name has no extension, so an expected "Bass 1.fxp" shows
// that the chooser added it, and the owner 4242 must come back as the attach argument.
FileChooserRequest saveProgramRequest(const std::string& startLocation)
{
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::save;
    request.filters = {{"fxp", "*.fxp"}};
    request.startLocation = startLocation;
    request.defaultName = "Bass 1";
    request.defaultExtension = "fxp";
    request.ownerWindow = 4242;
    return request;
}

// Mode, default name and owner window keep their defaults, which yields an open dialog without an
// attach argument.
FileChooserRequest openRequest(const std::string& startLocation, const std::string& extension = "fxp")
{
    FileChooserRequest request;
    request.filters = {{extension, "*." + extension}};
    request.startLocation = startLocation;
    request.defaultExtension = extension;
    return request;
}

struct Choice {
    bool confirmed = false;
    std::string path;
};

// Asks the system's chooser directly, so a replacement set through setFileChooser plays no part in
// these tests.
Choice choose(const FileChooserRequest& request)
{
    Choice choice;
    choice.confirmed = platform::systemFileChooser().choose(request, choice.path);
    return choice;
}

// The temporary stream closes at the end of the statement, so the file is complete on return. An
// existing file is truncated.
void touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

// Members are built in declaration order: the programs' folder must exist before its path is
// copied, and the copy before HOME is pointed at it. A start location that falls back to HOME
// therefore shows up as this folder.
class FileChooser : public testing::Test {
protected:
    FakeDialogPrograms programs;
    ScopedEnvironmentVariable desktop{"XDG_CURRENT_DESKTOP", nullptr};
    std::string folder = programs.folder();
    ScopedEnvironmentVariable home{"HOME", folder.c_str()};
};

TEST_F(FileChooser, ZenityGetsTheRequestAsItsArguments)
{
    programs.install("zenity", "exit 1");
    touch(folder + "/old.fxb");

    // No old.fxp exists and a save offers the default name anyway: only the folder of the stored
    // path is used, giving "Bass 1.fxp". The open request below keeps its file name.
    choose(saveProgramRequest(folder + "/old.fxp"));
    choose(openRequest(folder + "/old.fxb", "fxb"));

    // The fake exits on --help-general before it records anything, so asking for the optional
    // options adds no entry here. The open request has no owner window and hence --modal without
    // --attach.
    const std::vector<Arguments> expected{
        {"--file-selection", "--save", "--confirm-overwrite", "--title=Save As", "--filename=" + folder + "/Bass 1.fxp",
         "--file-filter=fxp | *.fxp", "--modal", "--attach=4242"},
        {"--file-selection", "--title=Open", "--filename=" + folder + "/old.fxb", "--file-filter=fxb | *.fxb",
         "--modal"},
    };
    EXPECT_EQ(programs.starts(), expected);
}

TEST_F(FileChooser, KdialogIsTheChoiceWithoutZenity)
{
    // One answer serves both dialogs: saving adds ".fxp" to it, opening returns it as printed.
    // Nothing named typed.fxp exists, so no question about replacing comes between the two starts.
    programs.install("kdialog", "echo '" + folder + "/typed'");

    const Choice saved = choose(saveProgramRequest(folder));
    const Choice opened = choose(openRequest(folder + "/Kestu.so", "ccm"));

    EXPECT_EQ(saved.path, folder + "/typed.fxp");
    EXPECT_EQ(opened.path, folder + "/typed");
    const std::vector<Arguments> expected{
        {"--title", "Save As", "--attach", "4242", "--getsavefilename", folder + "/Bass 1.fxp", "*.fxp|fxp"},
        {"--title", "Open", "--getopenfilename", folder + "/", "*.ccm|ccm"},
    };
    EXPECT_EQ(programs.starts(), expected);
}

TEST_F(FileChooser, OnKdeKdialogComesFirstElsewhereZenity)
{
    programs.install("zenity", "echo '" + folder + "/by zenity'");
    programs.install("kdialog", "echo '" + folder + "/by kdialog'");
    // Each fake prints its own name in the path it answers, so the path returned tells which
    // program ran.
    const struct {
        const char* desktop;
        const char* chosenBy;
    } cases[] = {{"KDE", "kdialog"}, {"GNOME", "zenity"}, {nullptr, "zenity"}};
    for (const auto& c : cases) {
        // Hides the fixture's member of the same name for one pass. A null value stands for a
        // desktop that does not name itself.
        ScopedEnvironmentVariable desktop("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(choose(openRequest(folder)).path, folder + "/by " + c.chosenBy) << (c.desktop ? c.desktop : "none");
    }
}

TEST_F(FileChooser, AStoredFileStartsInItsFolderWithItSelectedWhenItIsOfTheKindAskedFor)
{
    programs.install("zenity", "exit 1");
    std::filesystem::create_directory(folder + "/songs");
    // The file name is kept only if it matches the filter, letter case included: last.fxp stays,
    // last.FXP leaves just the folder. The file itself need not exist, but its folder must,
    // otherwise HOME is used, as it is for relative and empty paths.
    const struct {
        std::string stored;
        std::string shown;
    } cases[] = {
        {folder + "/songs", folder + "/songs/"},
        {folder + "/songs/", folder + "/songs/"},
        {folder + "/songs/last.fxp", folder + "/songs/last.fxp"}, // gone since, still offered
        {folder + "/songs/Kestu.so", folder + "/songs/"},       // the library's own path, the first default
        {folder + "/songs/last.FXP", folder + "/songs/"},
        {folder + "/missing/last.fxp", folder + "/"},
        {"relative/last.fxp", folder + "/"},
        {"", folder + "/"},
    };
    for (const auto& c : cases)
        choose(openRequest(c.stored));

    const auto starts = programs.starts();
    // Each choice must have started the program exactly once, or the index below would pair a
    // start with the wrong case.
    ASSERT_EQ(starts.size(), std::size(cases));
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i].at(2), "--filename=" + cases[i].shown) << "stored: " << cases[i].stored;
}

TEST_F(FileChooser, TheOfferedNameIsAFileNameInTheStartFolder)
{
    programs.install("zenity", "exit 1");
    // The extension is added unless the name already ends in it, so the ".5" of "Pad v1.5" does
    // not count as one. An empty name and ".." offer no name at all, leaving the folder with its
    // trailing slash.
    const struct {
        std::string defaultName;
        std::string shown;
    } cases[] = {
        {"Bass 1", "Bass 1.fxp"},
        {"Lead 1/2", "Lead 1-2.fxp"}, // a program name is not a path
        {"Pad v1.5", "Pad v1.5.fxp"},
        {"Saved.fxp", "Saved.fxp"},
        {"", ""},
        {"..", ""},
    };
    for (const auto& c : cases) {
        FileChooserRequest request = saveProgramRequest(folder);
        request.defaultName = c.defaultName;
        choose(request);
    }
    const auto starts = programs.starts();
    ASSERT_EQ(starts.size(), std::size(cases));
    // The file name is argument 4 here, not 2 as for opening, because --save and
    // --confirm-overwrite come before the title.
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i].at(4), "--filename=" + folder + "/" + cases[i].shown) << cases[i].defaultName;
}

TEST_F(FileChooser, OnlyAConfirmedSinglePathIsAnAnswer)
{
    const std::string path = folder + "/typed";
    // An answer needs both a clean exit and one absolute path to something other than a folder; a
    // good path followed by exit 5 or a signal counts for nothing. The flood is 200000 slashes,
    // more than a pipe holds by default, so a chooser that waited for the exit without reading
    // would hang. Its tools are called by full path because PATH holds only the fakes.
    const struct {
        const char* what;
        std::string body;
        bool confirmed;
        std::string chosen;
    } cases[] = {
        {"a name without extension", "echo '" + path + "'", true, path + ".fxp"},
        {"a name with the extension", "echo '" + path + ".fxp'", true, path + ".fxp"},
        {"a name with another extension", "echo '" + path + ".txt'", true, path + ".txt.fxp"},
        {"no line feed", "printf '%s' '" + path + "'", true, path + ".fxp"},
        {"cancel", "exit 1", false, ""},
        {"a path, then a failure", "echo '" + path + "'; exit 5", false, ""},
        {"a crash", "echo '" + path + "'; kill -SEGV $$", false, ""},
        {"garbage", "echo 'Gtk-WARNING: cannot open display'", false, ""},
        {"two lines", "echo '" + path + "'; echo '" + path + "'", false, ""},
        {"a folder", "echo /", false, ""},
        {"a flood", "/usr/bin/head -c 200000 /dev/zero | /usr/bin/tr '\\0' /", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Installing again overwrites the previous script, so one name can serve all the cases.
        programs.install("zenity", c.body);
        const Choice choice = choose(saveProgramRequest(folder));
        EXPECT_EQ(choice.confirmed, c.confirmed);
        EXPECT_EQ(choice.path, c.chosen);
        // The dialog must be reaped however it ended, or a host would collect zombies.
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(FileChooser, ADescendantHoldingTheOutputDoesNotKeepTheDialogOpen)
{
    const std::string pidFile = folder + "/lingering";
    // The background sleep inherits the script's output, so the pipe reaches no end of file for 60
    // seconds after the script has ended. The chooser has to go by the end of the dialog itself.
    // The script writes the sleep's pid before it exits, so the file is ready once choose returns.
    programs.install("zenity", "echo '" + folder + "/typed'\n/bin/sleep 60 &\necho $! > '" + pidFile + "'");

    const Choice choice = choose(saveProgramRequest(folder));

    EXPECT_EQ(choice.path, folder + "/typed.fxp");
    EXPECT_TRUE(noChildLeft());
    pid_t lingering = 0;
    std::ifstream(pidFile) >> lingering;
    ASSERT_GT(lingering, 0);
    // Signal 0 delivers nothing and only checks that the process exists. Had the chooser waited
    // for end of file, the sleep would be gone by now.
    EXPECT_EQ(kill(lingering, 0), 0) << "the answer came only after the descendant ended";
    kill(lingering, SIGKILL);
}

TEST_F(FileChooser, AHostThatIgnoresChildrenStillGetsTheAnswer)
{
    programs.install("zenity", "echo '" + folder + "/typed.fxp'");
    // While SIGCHLD is ignored the kernel reaps children by itself and waitpid fails with ECHILD,
    // so the dialog's exit status is lost. A printed path must still count as confirmed.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ignore, &previous);

    const Choice choice = choose(saveProgramRequest(folder));

    // Put back before the checks, since the disposition belongs to the whole process and later
    // tests rely on children being waited for.
    sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_TRUE(choice.confirmed);
    EXPECT_EQ(choice.path, folder + "/typed.fxp");
}

TEST_F(FileChooser, AnExistingFileNamedByTheAddedExtensionIsReplacedOnlyWhenTheUserAgrees)
{
    touch(folder + "/typed.fxp");
    const std::string question = "A file named \"typed.fxp\" already exists. Do you want to replace it?";
    for (const bool agree : {true, false}) {
        SCOPED_TRACE(agree ? "agreed" : "declined, then cancelled");
        // The record is appended to and the marker outlives a pass, so both go before the next
        // one.
        std::filesystem::remove(programs.record());
        std::filesystem::remove(folder + "/asked");
        // The script plays three parts: it answers a question with yes or no, cancels if the
        // marker exists, and otherwise sets the marker and prints the path. The dialog saw only
        // "typed", so its own overwrite check could not notice typed.fxp.
        programs.install("zenity", std::string("[ \"$1\" = --question ] && exit ") + (agree ? "0" : "1") + "\n"
                                       + "[ -e '" + folder + "/asked' ] && exit 1\n" + ": > '" + folder
                                       + "/asked'\necho '" + folder + "/typed'");

        const Choice choice = choose(saveProgramRequest(folder));

        EXPECT_EQ(choice.confirmed, agree);
        EXPECT_EQ(choice.path, agree ? folder + "/typed.fxp" : "");
        const auto starts = programs.starts();
        // Agreeing takes the dialog and the question, 2 starts. Declining brings the dialog back,
        // which is then cancelled, 3 starts.
        ASSERT_EQ(starts.size(), agree ? 2u : 3u);
        EXPECT_EQ(starts[1], (Arguments{"--question", "--no-markup", "--title=Save As", "--text=" + question,
                                        "--ok-label=Replace", "--cancel-label=Cancel", "--modal", "--attach=4242"}));
        if (!agree) {
            // The dialog that returns offers the declined name with its extension, not the
            // original "Bass 1.fxp".
            EXPECT_EQ(starts[2].at(4), "--filename=" + folder + "/typed.fxp");
        }
    }
}

TEST_F(FileChooser, WithNeitherProgramTheUserIsToldWhatToInstallAndNothingIsChosen)
{
    // No fake is installed, so PATH is a folder without programs. The capture ends before the
    // checks, so their own output is not swallowed.
    testing::internal::CaptureStderr();
    const Choice choice = choose(saveProgramRequest(folder));
    const std::string told = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(choice.confirmed);
    EXPECT_EQ(choice.path, "");
    EXPECT_NE(told.find("\"zenity\""), std::string::npos) << told;
    EXPECT_NE(told.find("\"kdialog\""), std::string::npos) << told;
}

TEST(FileChooserSeam, ATestsChooserReplacesTheSystemsUntilRemoved)
{
    // The base is qualified because plain FileChooser names the fixture in this namespace.
    struct Answering : platform::FileChooser {
        bool choose(const FileChooserRequest&, std::string& path) override
        {
            path = "/chosen.fxp";
            return true;
        }
    } answering;
    platform::setFileChooser(&answering);
    std::string path;
    EXPECT_TRUE(platform::currentFileChooser().choose({}, path));
    EXPECT_EQ(path, "/chosen.fxp");
    // The seam is given a pointer to a local object, so it must be cleared before the test
    // returns. The checks above are EXPECTs, which do not return early and skip this.
    platform::setFileChooser(nullptr);
    EXPECT_EQ(&platform::currentFileChooser(), &platform::systemFileChooser());
}

} // namespace
