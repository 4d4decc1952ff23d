#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads a whole regular file of at most maximumSize bytes into contents.
// Anything else (missing, a folder, a FIFO or device, larger) is refused
// without reading it, so a bad path can neither block nor exhaust memory.
bool readWholeFile(const std::string& path, std::size_t maximumSize, std::vector<unsigned char>& contents);

// Replaces path with data through a temporary file in the same folder and a
// rename, so a failure at any point leaves the file that was there intact.
// A link is followed and its target replaced; a new file gets the mode an
// ordinary create would give it, a replaced one keeps its own.
bool replaceFile(const std::string& path, const std::vector<unsigned char>& data);
