#include "platform/FileChooser.h"

#include <windows.h>

#include <commdlg.h>

#include <cstring>

// The system's common open and save dialogs, centred over their owner by a
// hook when they come up.

namespace platform {
namespace {

constexpr std::size_t pathCapacity = 1024;

UINT_PTR CALLBACK centreOverOwner(HWND hook, UINT message, WPARAM, LPARAM parameter)
{
    if (message != WM_NOTIFY)
        return 0;
    const auto* notice = reinterpret_cast<const OFNOTIFYA*>(parameter);
    if (notice->hdr.code != CDN_INITDONE || notice->lpOFN->hwndOwner == nullptr)
        return 0;
    // Explorer-style dialogs hand the hook a child of the dialog window.
    HWND dialog = GetParent(hook);
    RECT owner{};
    RECT shown{};
    if (!GetWindowRect(notice->lpOFN->hwndOwner, &owner) || !GetWindowRect(dialog, &shown))
        return 0;
    const int ownerWidth = owner.right - owner.left;
    const int ownerHeight = owner.bottom - owner.top;
    const int width = shown.right - shown.left;
    const int height = shown.bottom - shown.top;
    SetWindowPos(dialog, nullptr, owner.left + ownerWidth / 2 - width / 2, owner.top + ownerHeight / 2 - height / 2, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void copyInto(char* target, std::size_t capacity, const std::string& text)
{
    const std::size_t length = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

bool isFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class CommonDialogChooser : public FileChooser {
public:
    bool choose(const FileChooserRequest& request, std::string& chosenPath) override
    {
        chosenPath.clear();
        std::string filterText;
        for (const FileFilter& filter : request.filters) {
            filterText += filter.description;
            filterText += '\0';
            filterText += filter.pattern;
            filterText += '\0';
        }
        filterText += '\0';

        // A stored file starts the dialog in its folder with it selected.
        std::string folder = request.startLocation;
        std::string name = request.defaultName;
        if (!folder.empty() && !isFolder(folder)) {
            const std::size_t slash = folder.find_last_of("\\/");
            if (name.empty() && slash != std::string::npos)
                name = folder.substr(slash + 1);
            folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        }

        char file[pathCapacity] = {};
        copyInto(file, sizeof file, name);
        OPENFILENAMEA dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = reinterpret_cast<HWND>(request.ownerWindow);
        dialog.lpstrFilter = filterText.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = file;
        dialog.nMaxFile = sizeof file;
        dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        dialog.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
        dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
        dialog.Flags = OFN_HIDEREADONLY | OFN_NONETWORKBUTTON | OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK;
        if (request.mode == FileChooserRequest::Mode::save && request.confirmOverwrite)
            dialog.Flags |= OFN_OVERWRITEPROMPT;
        dialog.lpfnHook = centreOverOwner;

        const BOOL confirmed = request.mode == FileChooserRequest::Mode::save ? GetSaveFileNameA(&dialog)
                                                                              : GetOpenFileNameA(&dialog);
        if (!confirmed)
            return false;
        chosenPath = file;
        return !chosenPath.empty();
    }
};

} // namespace

FileChooser& systemFileChooser()
{
    static CommonDialogChooser chooser;
    return chooser;
}

} // namespace platform
