#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

enum class ReadResult { ok, missing, tooLarge, failed };

// Reads a whole regular file of at most maximumSize bytes. Anything that is
// not a regular file (a FIFO, a device, a folder) or is larger is refused
// without reading it, so a bad path can neither block nor exhaust memory.
ReadResult readFileBounded(const std::string& path, std::size_t maximumSize, std::vector<unsigned char>& contents);

// Replaces path with the given bytes through a temporary file in the same
// folder and a rename, so the old file survives any failure intact. A new
// file gets newFileMode less the umask; a replaced one keeps its own mode.
// A link is followed and its target replaced.
bool writeFileAtomically(const std::string& path, const unsigned char* data, std::size_t size,
                         unsigned newFileMode = 0644);

} // namespace platform
