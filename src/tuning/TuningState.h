#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The tuning as a session keeps it: equal temperament, a Scala scale (and
// map) by their texts, or following an MTS-ESP master. The texts, not the
// pitches, so a session reopens the tuning as the user chose it.
struct TuningState {
    enum class Source : std::int32_t { kEqual = 0, kScala = 1, kMtsEsp = 2 };

    Source source = Source::kEqual;
    std::string scaleText; // .scl; empty: twelve equal semitones
    std::string mapText;   // .kbm; empty: the standard map
    // Under MTS-ESP: a held note follows the master's changes, not only the
    // tuning at its note-on.
    bool followWhileHeld = false;

    bool isEqual() const { return source == Source::kEqual; }
    bool operator==(const TuningState&) const = default;
};

// The state's bytes in a state chunk, big-endian like the rest of it:
//   0  source          0 equal, 1 Scala, 2 MTS-ESP
//   4  flags           bit 0: follow while held
//   8  scale length    bytes of .scl text that follow
//  12  the .scl text, then its map's length and the .kbm text
namespace tuningbytes {

// Longer than any tuning file: a text above this is no state of ours.
constexpr std::size_t maximumText = 1024 * 1024;

void append(const TuningState& state, std::vector<unsigned char>& out);
// Reads exactly `size` bytes; false (state untouched) for a source or flags
// it does not know, a length past the end or above the maximum, or bytes
// left over.
bool read(const unsigned char* data, std::size_t size, TuningState& state);

} // namespace tuningbytes
