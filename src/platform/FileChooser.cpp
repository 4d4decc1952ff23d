/*
 * Hands out the file chooser in use, an installed one or else the system's, and completes chosen
 * names with an extension.
 */
#include "platform/FileChooser.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<FileChooser*> installedChooser{nullptr};

} // namespace

FileChooser& currentFileChooser()
{
    FileChooser* chooser = installedChooser.load();
    return chooser != nullptr ? *chooser : systemFileChooser();
}

void setFileChooser(FileChooser* chooser)
{
    installedChooser.store(chooser);
}

std::string withDefaultExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty() || path.empty() || path.back() == '/')
        return path;
    const std::string suffix = "." + extension;
    // Without a slash, npos + 1 wraps to 0, so the whole path counts as the name.
    const std::size_t nameStart = path.find_last_of('/') + 1;
    const std::size_t nameLength = path.size() - nameStart;
    // Strictly longer, so a bare ".fxp" becomes ".fxp.fxp".
    if (nameLength > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return path;
    return path + suffix;
}

} // namespace platform
