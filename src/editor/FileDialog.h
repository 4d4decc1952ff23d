#pragma once

#include "platform/FileChooser.h"

#include <cstdint>
#include <string>
#include <vector>

// The editor's open and save dialogs: made for one menu choice and
// discarded after it. The dialog belongs to the editor's window and is
// modal: the user-interface thread waits in it.
class FileDialog {
public:
    using Filter = platform::FileFilter;
    using FilterList = std::vector<Filter>;

    // What the dialog's fields hold at most; longer texts are cut.
    static constexpr std::size_t maximumPathLength = 1023;
    static constexpr std::size_t maximumExtensionLength = 7;

    // `ownerWindow`: the editor's own system window (0 for none).
    explicit FileDialog(std::uintptr_t ownerWindow) : owner(ownerWindow) {}

    // True and the chosen path when the user confirms; false and an empty
    // result when the user cancels or there is no dialog. A name chosen
    // without the first filter's extension gets it.
    bool chooseOpen(std::string& result, const std::string& defaultName, const FilterList& filters,
                    const std::string& startFolder);
    bool chooseSave(std::string& result, const std::string& defaultName, const FilterList& filters,
                    const std::string& startFolder);

    // The request both fill: the first filter's extension as the default
    // one, the texts cut to what the dialog holds.
    platform::FileChooserRequest request(platform::FileChooserRequest::Mode mode, const std::string& defaultName,
                                         const FilterList& filters, const std::string& startFolder) const;

private:
    bool choose(platform::FileChooserRequest::Mode mode, std::string& result, const std::string& defaultName,
                const FilterList& filters, const std::string& startFolder);

    std::uintptr_t owner;
};
