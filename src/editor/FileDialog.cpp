/*
 * Turns an open or save choice into one request for the platform's file chooser. Both public calls
 * go through choose, which has request fill in the mode, filters, texts and owner window, then
 * passes the result on. Only the owner window is kept between calls.
 */
#include "editor/FileDialog.h"

namespace {

std::string cut(const std::string& text, std::size_t length)
{
    // Keeps the front of a long text: with a limit of 1023, a path of 1030 loses its last 7.
    return text.substr(0, std::min(text.size(), length));
}

// "*.fxp" gives "fxp"; a pattern of another shape gives none.
std::string extensionOf(const FileDialog::FilterList& filters)
{
    // Only the first filter counts, and rfind from position 0 tests just the start of its pattern,
    // so "a*.fxp" gives no extension.
    if (filters.empty() || filters.front().pattern.rfind("*.", 0) != 0)
        return {};
    return cut(filters.front().pattern.substr(2), FileDialog::maximumExtensionLength);
}

} // namespace

platform::FileChooserRequest FileDialog::request(platform::FileChooserRequest::Mode mode,
                                                 const std::string& defaultName, const FilterList& filters,
                                                 const std::string& startFolder) const
{
    platform::FileChooserRequest request;
    request.mode = mode;
    request.filters = filters;
    request.startLocation = cut(startFolder, maximumPathLength);
    request.defaultName = cut(defaultName, maximumPathLength);
    request.defaultExtension = extensionOf(filters);
    request.confirmOverwrite = mode == platform::FileChooserRequest::Mode::save;
    request.ownerWindow = owner;
    return request;
}

bool FileDialog::chooseOpen(std::string& result, const std::string& defaultName, const FilterList& filters,
                            const std::string& startFolder)
{
    return choose(platform::FileChooserRequest::Mode::open, result, defaultName, filters, startFolder);
}

bool FileDialog::chooseSave(std::string& result, const std::string& defaultName, const FilterList& filters,
                            const std::string& startFolder)
{
    return choose(platform::FileChooserRequest::Mode::save, result, defaultName, filters, startFolder);
}

bool FileDialog::choose(platform::FileChooserRequest::Mode mode, std::string& result, const std::string& defaultName,
                        const FilterList& filters, const std::string& startFolder)
{
    result.clear();
    if (!platform::currentFileChooser().choose(request(mode, defaultName, filters, startFolder), result)) {
        // Cleared again in case the chooser wrote to result before failing: the editor's menu code
        // ignores the return value and relies on an empty path after a cancel.
        result.clear();
        return false;
    }
    return true;
}
