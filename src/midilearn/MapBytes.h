#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace midilearn {

// Controllers 0..119 are learned, applied and stored; list 120 collects what
// stored data gives for numbers 120 and above and is never applied or
// stored; 121..127 stay empty.
constexpr int controllerCount = 128;
constexpr int learnedControllerCount = 120;
constexpr int overflowList = 120;
constexpr int listCount = 121;

// What is read from the store or a file is refused above this size; the
// largest meaningful map (120 controllers of 62 parameters) takes 7680.
constexpr std::size_t maximumMapBytes = 64 * 1024;
// Entries a map holds at most, so that any map encodes within maximumMapBytes.
constexpr std::size_t entryCapacity = maximumMapBytes - 2 * learnedControllerCount;

constexpr unsigned char endOfEntry = 0xFF;

using ControllerLists = std::array<std::vector<std::uint8_t>, listCount>;

// Parses the stored encoding: per entry a controller number (above 120 taken
// as 120), its parameter indices and 0xFF; the last entry's 0xFF may be
// missing. Data of two bytes or less is an empty map. Entries beyond
// entryCapacity are dropped.
ControllerLists parseMapBytes(const unsigned char* data, std::size_t size);

// The encoding of lists 0..119, in ascending controller order.
std::vector<unsigned char> encodeMapBytes(const ControllerLists& lists);

} // namespace midilearn
