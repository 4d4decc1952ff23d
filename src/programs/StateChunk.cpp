#include "programs/StateChunk.h"

#include "programs/BankFile.h"
#include "programs/BankFormat.h"
#include "programs/BoundedText.h"
#include "programs/ChunkLayout.h"
#include "programs/ProgramFile.h"
#include "programs/ProgramFormat.h"

#include <algorithm>

namespace statechunk {

namespace {

constexpr std::int32_t magic = fourCharacters("KsSt");
constexpr std::int32_t stateKind = 0;
constexpr std::int32_t programKind = 1;

void toImage(const ProgramRecord& record, ProgramFile& image)
{
    image.setName(record.name);
    for (int p = 0; p < parameters::count; ++p)
        image.value(p) = record.values[p];
}

// The image's values and name into a record; false when the image does not
// hold exactly one value per parameter.
bool fromImage(ProgramFile& image, ProgramRecord& record)
{
    if (image.getParameterCount() != parameters::count)
        return false;
    for (int p = 0; p < parameters::count; ++p)
        record.values[p] = ProgramRecord::valueFromFile(image.value(p));
    char name[ProgramRecord::nameSize];
    copyBoundedText(name, image.getName().c_str(), sizeof name);
    record.setName(name);
    return true;
}

std::vector<unsigned char> wrap(std::int32_t kind, std::int32_t currentProgram, const std::vector<unsigned char>& image,
                                std::int32_t version = plainVersion)
{
    chunk::Writer writer(headerSize + image.size());
    writer.integer(0, magic);
    writer.integer(4, version);
    writer.integer(8, kind);
    writer.integer(12, currentProgram);
    writer.integer(16, static_cast<std::int32_t>(image.size()));
    std::copy(image.begin(), image.end(), writer.image.begin() + headerSize);
    return std::move(writer.image);
}

// The image inside a chunk of the given kind, or null when the header is not
// one this version reads.
const unsigned char* unwrap(const void* data, std::size_t size, std::int32_t kind, std::int32_t& currentProgram,
                            std::size_t& imageSize, std::int32_t* versionRead = nullptr)
{
    if (data == nullptr)
        return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const chunk::Reader reader(bytes, size);
    if (!reader.has(0, headerSize) || reader.integer(0) != magic)
        return nullptr;
    const std::int32_t version = reader.integer(4);
    if (version < 1 || version > currentVersion || reader.integer(8) != kind)
        return nullptr;
    const std::int32_t length = reader.integer(16);
    if (length < 0 || !reader.has(headerSize, static_cast<std::size_t>(length)))
        return nullptr;
    currentProgram = reader.integer(12);
    imageSize = static_cast<std::size_t>(length);
    if (versionRead != nullptr)
        *versionRead = version;
    return bytes + headerSize;
}

} // namespace

std::vector<unsigned char> writeState(const ProgramBank& bank, int currentProgram, std::int32_t fxID,
                                      const TuningState& tuning)
{
    BankFile image(fxID, ProgramBank::size, parameters::count, "");
    for (int i = 0; i < ProgramBank::size; ++i)
        toImage(bank[i], image.program(i));
    if (tuning.isEqual())
        return wrap(stateKind, currentProgram, bankFormat.writeToMemory(image));
    std::vector<unsigned char> chunk = wrap(stateKind, currentProgram, bankFormat.writeToMemory(image), tunedVersion);
    tuningbytes::append(tuning, chunk);
    return chunk;
}

std::vector<unsigned char> writeProgram(const ProgramRecord& program, std::int32_t fxID)
{
    ProgramFile image(fxID, parameters::count, "");
    toImage(program, image);
    return wrap(programKind, 0, programFormat.writeToMemory(image));
}

bool readState(const void* data, std::size_t size, std::int32_t fxID, ProgramBank& bank, int& currentProgram)
{
    TuningState unused;
    return readState(data, size, fxID, bank, currentProgram, unused);
}

bool readState(const void* data, std::size_t size, std::int32_t fxID, ProgramBank& bank, int& currentProgram,
               TuningState& tuning)
{
    std::int32_t current = 0;
    std::size_t imageSize = 0;
    std::int32_t version = 0;
    const unsigned char* image = unwrap(data, size, stateKind, current, imageSize, &version);
    if (image == nullptr || !ProgramBank::contains(current))
        return false;
    // Version 1 ignores what follows its image; version 2 keeps its tuning there.
    TuningState readTuning;
    if (version >= tunedVersion) {
        const std::size_t tail = size - headerSize - imageSize;
        if (!tuningbytes::read(image + imageSize, tail, readTuning) || readTuning.isEqual())
            return false;
    }
    BankFile file(fxID, ProgramBank::size, parameters::count, "");
    if (!bankFormat.readFromMemory(file, image, imageSize))
        return false;
    // Read whole before anything is taken, so a bad record changes nothing.
    static_assert(sizeof(ProgramBank) < 64 * 1024, "read on the stack");
    ProgramBank read;
    for (int i = 0; i < ProgramBank::size; ++i)
        if (!fromImage(file.program(i), read[i]))
            return false;
    bank = read;
    currentProgram = current;
    tuning = readTuning;
    return true;
}

bool readProgram(const void* data, std::size_t size, std::int32_t fxID, ProgramRecord& program)
{
    std::int32_t current = 0;
    std::size_t imageSize = 0;
    const unsigned char* image = unwrap(data, size, programKind, current, imageSize);
    if (image == nullptr)
        return false;
    ProgramFile file(fxID, parameters::count, "");
    ProgramRecord read;
    if (!programFormat.readFromMemory(file, image, imageSize) || !fromImage(file, read))
        return false;
    program = read;
    return true;
}

std::vector<unsigned char> withTuning(const std::vector<unsigned char>& chunk, const TuningState& tuning)
{
    std::int32_t current = 0;
    std::size_t imageSize = 0;
    const unsigned char* image = unwrap(chunk.data(), chunk.size(), stateKind, current, imageSize);
    if (image == nullptr)
        return {};
    const std::vector<unsigned char> imageBytes(image, image + imageSize);
    if (tuning.isEqual())
        return wrap(stateKind, current, imageBytes);
    std::vector<unsigned char> tuned = wrap(stateKind, current, imageBytes, tunedVersion);
    tuningbytes::append(tuning, tuned);
    return tuned;
}

} // namespace statechunk
