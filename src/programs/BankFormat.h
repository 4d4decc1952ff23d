#pragma once

#include "programs/BankFile.h"
#include "programs/FormatHandler.h"

#include <cstddef>
#include <string>
#include <vector>

// Reader and writer of bank files ("fxb"): a 156-byte header, then one
// program record per program. Every multi-byte field is big-endian.
class BankFormat final : public FormatHandler<BankFile> {
public:
    static constexpr std::size_t headerSize = 156;

    constexpr BankFormat() : FormatHandler("fxb") {}

    // Fills the image from the bank file in data[0..size). Fails, leaving the
    // image in an unspecified but valid state, on a wrong chunk or format
    // magic, fxID or program count, on a negative or absurd parameter count,
    // and on data shorter than its header and counts imply; never reads
    // outside the data.
    bool readFromMemory(BankFile& bank, const void* data, std::size_t size) const override;

    // The whole file image: 156 + P (56 + 4n) bytes.
    std::vector<unsigned char> writeToMemory(BankFile& bank) const override;
};

extern constinit const BankFormat bankFormat;
