// The file chooser on Windows: the system's common open and save dialogs,
// Explorer style, centred over the window that asked for them.

#include "platform/FileChooser.h"

#include <cctype>
#include <cstring>
#include <windows.h>
#include <commdlg.h>

namespace platform {
namespace {

constexpr std::size_t fileNameCapacity = 1024;
constexpr std::size_t folderCapacity = 1024;
constexpr std::size_t extensionCapacity = 8;

// Each filter as its description, a NUL, its pattern, a NUL; one more NUL ends the list.
std::string filterText(const std::vector<FileFilter>& filters)
{
    std::string text;
    for (const FileFilter& filter : filters) {
        text += filter.description;
        text += '\0';
        text += filter.pattern;
        text += '\0';
    }
    text += '\0';
    return text;
}

void copyBounded(char* target, std::size_t capacity, const std::string& source)
{
    const std::size_t length = source.size() < capacity - 1 ? source.size() : capacity - 1;
    std::memcpy(target, source.data(), length);
    target[length] = '\0';
}

// The stored locations name the last file used: the dialog starts in its folder.
std::string startFolder(const std::string& location)
{
    if (location.empty())
        return {};
    const DWORD attributes = GetFileAttributesA(location.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return location;
    const std::size_t separator = location.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : location.substr(0, separator);
}

bool endsWithExtension(const std::string& path, const std::string& extension)
{
    const std::size_t nameStart = path.find_last_of("\\/:") + 1;
    const std::string suffix = "." + extension;
    if (path.size() - nameStart <= suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - suffix.size() + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

void centreOver(HWND dialog, HWND owner)
{
    RECT ownerRect{};
    RECT dialogRect{};
    if (dialog == nullptr || owner == nullptr || !GetWindowRect(owner, &ownerRect) ||
        !GetWindowRect(dialog, &dialogRect))
        return;
    const int ownerWidth = ownerRect.right - ownerRect.left;
    const int ownerHeight = ownerRect.bottom - ownerRect.top;
    const int dialogWidth = dialogRect.right - dialogRect.left;
    const int dialogHeight = dialogRect.bottom - dialogRect.top;
    SetWindowPos(dialog, nullptr, ownerRect.left + ownerWidth / 2 - dialogWidth / 2,
                 ownerRect.top + ownerHeight / 2 - dialogHeight / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Explorer-style dialogs give the hook a child of the dialog window: the
// dialog itself is its parent. It is centred over the owner, keeping its
// size, when it initialises, and again once it has finished laying itself
// out (it may change its own height after the first step).
UINT_PTR CALLBACK centringHook(HWND hookWindow, UINT message, WPARAM, LPARAM parameter)
{
    if (message == WM_INITDIALOG) {
        const auto* request = reinterpret_cast<const OPENFILENAMEA*>(parameter);
        if (request != nullptr)
            centreOver(GetParent(hookWindow), request->hwndOwner);
    } else if (message == WM_NOTIFY) {
        const auto* notice = reinterpret_cast<const OFNOTIFYA*>(parameter);
        if (notice != nullptr && notice->hdr.code == CDN_INITDONE && notice->lpOFN != nullptr)
            centreOver(GetParent(hookWindow), notice->lpOFN->hwndOwner);
    }
    return 0;
}

class CommonDialogChooser : public FileChooser {
public:
    bool choose(const FileChooserRequest& request, std::string& chosenPath) override
    {
        chosenPath.clear();
        const bool saving = request.mode == FileChooserRequest::Mode::save;
        const std::string filters = filterText(request.filters);
        char fileName[fileNameCapacity];
        copyBounded(fileName, sizeof fileName, request.defaultName);
        char folder[folderCapacity];
        copyBounded(folder, sizeof folder, startFolder(request.startLocation));
        char extension[extensionCapacity];
        copyBounded(extension, sizeof extension,
                    request.defaultExtension.size() < extensionCapacity ? request.defaultExtension : std::string());

        OPENFILENAMEA dialog{};
        // The request in the form every version of the dialog knows.
        dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
        dialog.hwndOwner = reinterpret_cast<HWND>(request.ownerWindow);
        dialog.lpstrFilter = request.filters.empty() ? nullptr : filters.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = fileName;
        dialog.nMaxFile = sizeof fileName;
        dialog.lpstrInitialDir = folder[0] != '\0' ? folder : nullptr;
        dialog.lpstrDefExt = extension[0] != '\0' ? extension : nullptr;
        dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
        dialog.Flags = OFN_HIDEREADONLY | OFN_NONETWORKBUTTON | OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK;
        if (saving && request.confirmOverwrite)
            dialog.Flags |= OFN_OVERWRITEPROMPT;
        dialog.lpfnHook = &centringHook;

        const BOOL confirmed = saving ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
        if (!confirmed)
            return false;
        fileName[sizeof fileName - 1] = '\0';
        chosenPath = fileName;
        // The dialog adds the extension only to a name without any; a
        // program name with a dot in it still gets it.
        if (saving && extension[0] != '\0' && !endsWithExtension(chosenPath, extension))
            chosenPath += std::string(".") + extension;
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
