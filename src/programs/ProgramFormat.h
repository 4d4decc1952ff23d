#pragma once

#include "programs/FormatHandler.h"
#include "programs/ProgramFile.h"

#include <cstddef>
#include <string>
#include <vector>

// Reader and writer of program files ("fxp"): one program record with its
// own magics. Every multi-byte field is big-endian.
class ProgramFormat final : public FormatHandler<ProgramFile> {
public:
    constexpr ProgramFormat() : FormatHandler("fxp") {}

    // Fills the image from the program file in data[0..size). Fails on a wrong
    // chunk or format magic or fxID, on a negative or absurd parameter count
    // and on data shorter than its header and count imply; never reads
    // outside the data.
    bool readFromMemory(ProgramFile& program, const void* data, std::size_t size) const override;

    // The whole file image: 56 + 4n bytes.
    std::vector<unsigned char> writeToMemory(ProgramFile& program) const override;
};

extern constinit const ProgramFormat programFormat;
