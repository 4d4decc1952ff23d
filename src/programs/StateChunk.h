#pragma once

#include "programs/ProgramBank.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The state a host saves with its session: a small versioned header of our
// own around the regular bank (fxb) or program (fxp) image, so a chunk of an
// older version stays readable and the files users exchange stay plain.
//
//   0  "KsSt"          magic
//   4  version         1
//   8  kind            0 the whole state (all programs, the current one), 1 one program
//  12  current program 0..63 (0 for one program)
//  16  image size      bytes that follow
//  20  the bank or program image, as a file holds it
//
// Every field is big-endian, as in the files.
namespace statechunk {

constexpr std::size_t headerSize = 20;
constexpr std::int32_t currentVersion = 1;

std::vector<unsigned char> writeState(const ProgramBank& bank, int currentProgram, std::int32_t fxID);
std::vector<unsigned char> writeProgram(const ProgramRecord& program, std::int32_t fxID);

// Each fills its result only when the whole chunk checks out (magic,
// version, kind, fxID, counts, sizes); otherwise it answers false and leaves
// the result untouched. Values are held inside 0..1 as a file's are.
bool readState(const void* data, std::size_t size, std::int32_t fxID, ProgramBank& bank, int& currentProgram);
bool readProgram(const void* data, std::size_t size, std::int32_t fxID, ProgramRecord& program);

} // namespace statechunk
