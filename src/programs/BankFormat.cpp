/*
 * Turns a bank image into bytes and back: the header is checked or filled here, while each program
 * goes through the shared record functions in chunk. Reading compares the header with the fxID and
 * program count the bank already has, so the caller must set those up first.
 */
#include "programs/BankFormat.h"

#include "programs/ChunkLayout.h"

constinit const BankFormat bankFormat;

bool BankFormat::readFromMemory(BankFile& bank, const void* data, std::size_t size) const
{
    if (data == nullptr)
        return false;
    const chunk::Reader reader(static_cast<const unsigned char*>(data), size);
    if (!reader.has(0, headerSize))
        return false;
    if (reader.integer(0) != chunk::chunkMagic || reader.integer(8) != chunk::bankMagic ||
        reader.integer(16) != bank.getFxID() || reader.integer(24) != bank.getProgramCount())
        return false;

    // Per program only its count, name and values count; its own magics are not checked.
    std::size_t offset = headerSize;
    for (int i = 0; i < bank.getProgramCount(); ++i) {
        const std::size_t recordSize = chunk::readProgramRecord(reader, offset, bank.program(i));
        if (recordSize == 0)
            return false;
        // Each record advances the offset by the size its own count gives, so records with
        // different counts can follow one another.
        offset += recordSize;
    }
    return true;
}

std::vector<unsigned char> BankFormat::writeToMemory(BankFile& bank) const
{
    const int programCount = bank.getProgramCount();
    const int count = bank.getParameterCount();
    const std::size_t recordSize = chunk::programRecordSize(count);
    chunk::Writer writer(headerSize + static_cast<std::size_t>(programCount) * recordSize);

    writer.integer(0, chunk::chunkMagic);
    // The length leaves out the magic and itself, 8 bytes: 64 programs of 62 values make 156 + 64
    // * 304 = 19612 bytes, and 19604 is stored.
    writer.integer(4, static_cast<std::int32_t>(writer.image.size() - 8));
    writer.integer(8, chunk::bankMagic);
    writer.integer(12, 1);
    writer.integer(16, bank.getFxID());
    writer.integer(20, 1);
    writer.integer(24, programCount);
    for (int i = 0; i < programCount; ++i)
        chunk::writeProgramRecord(writer, headerSize + static_cast<std::size_t>(i) * recordSize, bank.getFxID(), count,
                                  bank.program(i));
    return std::move(writer.image);
}
