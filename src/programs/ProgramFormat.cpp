/*
 * Reads and writes a single program as one chunk record at offset 0, checking its magics and fxID
 * before the record itself is read.
 */
#include "programs/ProgramFormat.h"

#include "programs/ChunkLayout.h"

// Constant initialisation makes it ready before any ProgramFile constructor registers it.
constinit const ProgramFormat programFormat;

bool ProgramFormat::readFromMemory(ProgramFile& program, const void* data, std::size_t size) const
{
    if (data == nullptr)
        return false;
    const chunk::Reader reader(static_cast<const unsigned char*>(data), size);
    if (!reader.has(0, chunk::programHeaderSize))
        return false;
    const std::int32_t fxID = reader.integer(16);
    if (reader.integer(0) != chunk::chunkMagic || reader.integer(8) != chunk::programMagic ||
        fxID != program.getFxID())
        return false;
    program.setFxID(fxID);
    return chunk::readProgramRecord(reader, 0, program) != 0;
}

std::vector<unsigned char> ProgramFormat::writeToMemory(ProgramFile& program) const
{
    const int count = program.getParameterCount();
    chunk::Writer writer(chunk::programRecordSize(count));
    chunk::writeProgramRecord(writer, 0, program.getFxID(), count, program);
    // The image is a member, so without std::move the return would copy it.
    return std::move(writer.image);
}
