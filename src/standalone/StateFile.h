#pragma once

#include <optional>
#include <string>
#include <vector>

namespace standalone {

// The file that keeps the synth's whole state between runs: the chunk every
// plug-in face saves, as it is.
class StateFile {
public:
    explicit StateFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The file's bytes; nothing when there is no file (a first start) or it
    // cannot be read.
    std::optional<std::vector<unsigned char>> read() const;
    // Written beside the file and renamed over it, so a crash or a full disk
    // never leaves half a state; false when it could not be written.
    bool write(const std::vector<unsigned char>& state) const;
    // Moves a file the synth refused out of the way, so the next save does
    // not overwrite what the user may still want to rescue. Returns the name
    // it now has, or an empty text when it could not be moved.
    std::string keepAside() const;

    // Kestu/standalone.state in the per-user settings folder; empty when
    // the user has no home to keep it in.
    static std::string defaultPath();

private:
    std::string path_;
};

} // namespace standalone
