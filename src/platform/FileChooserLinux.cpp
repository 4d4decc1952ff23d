#include "platform/FileChooser.h"

#include "platform/ChildProgramLinux.h"
#include "platform/DialogPlacementLinux.h"
#include "platform/SystemMessage.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

// The desktop's own file dialog, shown by its dialog program: zenity (GTK
// desktops) or kdialog (KDE). Both print the chosen path on their standard
// output and end with status 0; cancelling ends them with another status.

namespace platform {
namespace {

namespace fs = std::filesystem;

enum class DialogProgram { zenity, kdialog };

struct Dialog {
    DialogProgram kind;
    std::string path;
};

bool onKdeDesktop()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop != nullptr && std::string_view(desktop).find("KDE") != std::string_view::npos;
}

// The desktop's own: kdialog on KDE, zenity elsewhere (it is on most
// desktops and small); either one when only it is there.
bool findDialogProgram(Dialog& dialog)
{
    const DialogProgram order[2] = {onKdeDesktop() ? DialogProgram::kdialog : DialogProgram::zenity,
                                    onKdeDesktop() ? DialogProgram::zenity : DialogProgram::kdialog};
    for (const DialogProgram kind : order) {
        std::string path = findProgramOnPath(kind == DialogProgram::zenity ? "zenity" : "kdialog");
        if (!path.empty()) {
            dialog = {kind, std::move(path)};
            return true;
        }
    }
    return false;
}

void tellDialogProgramsMissing()
{
    showSystemMessage("Kestu",
                      "Kestu cannot show a file dialog: neither zenity nor kdialog was found.\n"
                      "Please install one of the packages \"zenity\" or \"kdialog\" "
                      "(for example: sudo apt install zenity).");
}

// What a zenity offers beyond the basic dialog; versions differ, and an
// option it does not know makes it fail. Asked once per program file.
struct ZenityOptions {
    bool attach = false;
    bool modal = false;
};

ZenityOptions zenityOptions(const std::string& zenity)
{
    static std::mutex mutex;
    static std::map<std::string, ZenityOptions> known;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = known.find(zenity); found != known.end())
        return found->second;
    const ProgramOutput help = runProgram(zenity, {"--help-general"});
    ZenityOptions options;
    options.attach = help.standardOutput.find("--attach") != std::string::npos;
    options.modal = help.standardOutput.find("--modal") != std::string::npos;
    // Without a display zenity prints no help at all: ask again next time.
    if (!help.standardOutput.empty())
        known[zenity] = options;
    return options;
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? home : "/";
}

bool isFolder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool matchesFilter(const std::string& name, const std::vector<FileFilter>& filters)
{
    for (const FileFilter& filter : filters) {
        if (filter.pattern.size() < 3 || filter.pattern.compare(0, 2, "*.") != 0)
            continue;
        const std::string suffix = filter.pattern.substr(1);
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

// A program name is not a path: a "/" in it would move the file elsewhere.
std::string fileNameFrom(std::string name)
{
    for (char& c : name) {
        if (c == '/')
            c = '-';
    }
    return name == "." || name == ".." ? std::string() : name;
}

// The folder the dialog opens in and the name it offers or selects. A stored
// location that names a file opens its folder with that file selected, when
// it is a file of the kind asked for; a missing folder falls back to home.
struct StartPoint {
    std::string folder;
    std::string name;
};

StartPoint startPointFor(const FileChooserRequest& request)
{
    StartPoint start;
    const std::string& location = request.startLocation;
    std::string storedName;
    if (!location.empty() && location[0] == '/') {
        if (isFolder(location)) {
            start.folder = location;
        } else {
            const fs::path stored(location);
            start.folder = stored.parent_path().string();
            storedName = stored.filename().string();
        }
    }
    if (start.folder.empty() || !isFolder(start.folder)) {
        start.folder = homeFolder();
        storedName.clear();
    }
    if (request.mode == FileChooserRequest::Mode::save && !fileNameFrom(request.defaultName).empty())
        start.name = withDefaultExtension(fileNameFrom(request.defaultName), request.defaultExtension);
    else if (matchesFilter(storedName, request.filters))
        start.name = storedName;
    return start;
}

std::string joined(const StartPoint& start)
{
    std::string path = start.folder;
    if (path.back() != '/')
        path += '/';
    return path + start.name;
}

std::string titleOf(const FileChooserRequest& request)
{
    if (!request.title.empty())
        return request.title;
    return request.mode == FileChooserRequest::Mode::save ? "Save As" : "Open";
}

std::vector<std::string> zenityArguments(const FileChooserRequest& request, const StartPoint& start,
                                         std::uintptr_t owner, const ZenityOptions& options)
{
    std::vector<std::string> arguments{"--file-selection"};
    if (request.mode == FileChooserRequest::Mode::save) {
        arguments.push_back("--save");
        if (request.confirmOverwrite)
            arguments.push_back("--confirm-overwrite");
    }
    arguments.push_back("--title=" + titleOf(request));
    arguments.push_back("--filename=" + joined(start));
    for (const FileFilter& filter : request.filters)
        arguments.push_back("--file-filter=" + filter.description + " | " + filter.pattern);
    if (options.modal)
        arguments.push_back("--modal");
    if (owner != 0 && options.attach)
        arguments.push_back("--attach=" + std::to_string(owner));
    return arguments;
}

std::vector<std::string> kdialogArguments(const FileChooserRequest& request, const StartPoint& start,
                                          std::uintptr_t owner)
{
    std::vector<std::string> arguments{"--title", titleOf(request)};
    if (owner != 0) {
        arguments.push_back("--attach");
        arguments.push_back(std::to_string(owner));
    }
    arguments.push_back(request.mode == FileChooserRequest::Mode::save ? "--getsavefilename" : "--getopenfilename");
    arguments.push_back(joined(start));
    // KDE's filter form: "pattern|description", one filter a line.
    std::string filters;
    for (const FileFilter& filter : request.filters) {
        if (!filters.empty())
            filters += '\n';
        filters += filter.pattern + "|" + filter.description;
    }
    if (!filters.empty())
        arguments.push_back(filters);
    return arguments;
}

// The dialog's answer: one absolute path and its line feed. Anything else
// (nothing, several lines, a crash report, more than any path) is a cancel.
bool chosenPathFrom(const ProgramOutput& output, std::string& path)
{
    if (!output.started || !output.exitedOk || output.truncated)
        return false;
    std::string text = output.standardOutput;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (text.size() < 2 || text[0] != '/' || text.find('\n') != std::string::npos
        || text.find('\0') != std::string::npos)
        return false;
    path = text;
    return true;
}

bool askToReplace(const Dialog& dialog, const std::string& path, std::uintptr_t owner, const std::string& title,
                  const std::function<void(pid_t)>& place)
{
    const std::string text =
        "A file named \"" + fs::path(path).filename().string() + "\" already exists. Do you want to replace it?";
    std::vector<std::string> arguments;
    if (dialog.kind == DialogProgram::zenity) {
        const ZenityOptions options = zenityOptions(dialog.path);
        arguments = {"--question", "--no-markup", "--title=" + title, "--text=" + text, "--ok-label=Replace",
                     "--cancel-label=Cancel"};
        if (options.modal)
            arguments.push_back("--modal");
        if (owner != 0 && options.attach)
            arguments.push_back("--attach=" + std::to_string(owner));
    } else {
        arguments = {"--title", title};
        if (owner != 0) {
            arguments.push_back("--attach");
            arguments.push_back(std::to_string(owner));
        }
        arguments.push_back("--warningyesno");
        arguments.push_back(text);
    }
    const ProgramOutput answer = runProgram(dialog.path, arguments, place);
    return answer.started && answer.exitedOk;
}

bool fileExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

class DesktopFileChooser : public FileChooser {
public:
    bool choose(const FileChooserRequest& request, std::string& chosenPath) override
    {
        chosenPath.clear();
        Dialog dialog;
        if (!findDialogProgram(dialog)) {
            tellDialogProgramsMissing();
            return false;
        }
        DialogPlacement placement(request.ownerWindow);
        const std::uintptr_t owner = placement.ownerTopLevel();
        const auto place = [&placement](pid_t dialogProcess) { placement.update(dialogProcess); };
        FileChooserRequest current = request;
        for (;;) {
            const StartPoint start = startPointFor(current);
            const std::vector<std::string> arguments =
                dialog.kind == DialogProgram::zenity
                    ? zenityArguments(current, start, owner, zenityOptions(dialog.path))
                    : kdialogArguments(current, start, owner);
            std::string path;
            if (!chosenPathFrom(runProgram(dialog.path, arguments, place), path))
                return false;
            if (current.mode == FileChooserRequest::Mode::open) {
                chosenPath = path;
                return true;
            }
            // The dialog asked about the name as typed; the extension we add
            // can name another file that exists, and that needs asking too.
            const std::string completed = withDefaultExtension(path, current.defaultExtension);
            if (completed == path || !current.confirmOverwrite || !fileExists(completed)
                || askToReplace(dialog, completed, owner, titleOf(current), place)) {
                chosenPath = completed;
                return true;
            }
            // Declined: back to the dialog, at the name just refused.
            current.startLocation = fs::path(completed).parent_path().string();
            current.defaultName = fs::path(completed).filename().string();
        }
    }
};

} // namespace

FileChooser& systemFileChooser()
{
    static DesktopFileChooser chooser;
    return chooser;
}

} // namespace platform
