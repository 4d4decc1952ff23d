#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The desktop's own dialog for choosing a file to open or to save. It is
// modal: the calling (user-interface) thread waits in it until the user
// confirms or cancels. Never call it from the audio thread.

namespace platform {

struct FileFilter {
    std::string description; // "fxp"
    std::string pattern;     // "*.fxp"
};

struct FileChooserRequest {
    enum class Mode { open, save };

    Mode mode = Mode::open;
    std::vector<FileFilter> filters;
    // Where the dialog starts: a folder, or a file (the dialog then starts
    // in its folder with that file selected).
    std::string startLocation;
    // The file name offered on saving, without folder.
    std::string defaultName;
    // Added to a chosen name that does not end with it ("fxp", no dot).
    std::string defaultExtension;
    // On saving, ask before an existing file is replaced.
    bool confirmOverwrite = true;
    // The window the dialog belongs to (an X window id, a HWND), so the
    // window manager keeps it above that window and centres it there; 0
    // for none.
    std::uintptr_t ownerWindow = 0;
    // Empty: the system's usual title for opening or saving.
    std::string title;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;

    // True and the chosen full path when the user confirms; false (path
    // empty) when the user cancels or there is no dialog to show.
    virtual bool choose(const FileChooserRequest& request, std::string& chosenPath) = 0;
};

// The operating system's chooser.
FileChooser& systemFileChooser();

// The chooser the editor uses: the system's unless a test installed its own.
FileChooser& currentFileChooser();
void setFileChooser(FileChooser* chooser); // nullptr restores the system's

// The chosen path with `extension` added when the name does not end in
// "." + extension already (a name typed without it, or with another one,
// such as a program name that holds a dot).
std::string withDefaultExtension(const std::string& path, const std::string& extension);

} // namespace platform
