#pragma once

#include "programs/ProgramBank.h"
#include "tuning/TuningState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The state a host saves with its session: a small versioned header of our
// own around the regular bank (fxb) or program (fxp) image, so a chunk of an
// older version stays readable and the files users exchange stay plain.
//
//   0  "KsSt"          magic
//   4  version         1, or 2 for a whole state with a tuning
//   8  kind            0 the whole state (all programs, the current one), 1 one program
//  12  current program 0..63 (0 for one program)
//  16  image size      bytes of the image that follow
//  20  the bank or program image, as a file holds it
//  20 + image size     version 2: the tuning (tuning/TuningState.h), to the end
//
// Every field is big-endian, as in the files. A state in equal temperament
// is written as version 1, byte for byte what it was before tunings, so
// sessions and program exchanges that never used one stay as they were.
namespace statechunk {

constexpr std::size_t headerSize = 20;
constexpr std::int32_t plainVersion = 1;
constexpr std::int32_t tunedVersion = 2;
constexpr std::int32_t currentVersion = tunedVersion;

std::vector<unsigned char> writeState(const ProgramBank& bank, int currentProgram, std::int32_t fxID,
                                      const TuningState& tuning = {});
std::vector<unsigned char> writeProgram(const ProgramRecord& program, std::int32_t fxID);

// Each fills its result only when the whole chunk checks out (magic,
// version, kind, fxID, counts, sizes, the tuning's bytes); otherwise it
// answers false and leaves the result untouched. Values are held inside
// 0..1 as a file's are. A version 1 state is in equal temperament.
bool readState(const void* data, std::size_t size, std::int32_t fxID, ProgramBank& bank, int& currentProgram,
               TuningState& tuning);
bool readState(const void* data, std::size_t size, std::int32_t fxID, ProgramBank& bank, int& currentProgram);
bool readProgram(const void* data, std::size_t size, std::int32_t fxID, ProgramRecord& program);

// The whole state `chunk` with its tuning replaced, as a host would hand it
// back; empty when `chunk` is not a whole state of this format.
std::vector<unsigned char> withTuning(const std::vector<unsigned char>& chunk, const TuningState& tuning);

} // namespace statechunk
