#pragma once

#include "programs/ProgramFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What program (fxp) and bank (fxb) files share: four-character codes,
// big-endian fields, and the program record that a program file is whole and
// a bank file holds one of per program.

constexpr std::int32_t fourCharacters(const char (&text)[5])
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])));
}

namespace chunk {

constexpr std::int32_t chunkMagic = fourCharacters("CcnK");
constexpr std::int32_t programMagic = fourCharacters("FxCk");
constexpr std::int32_t bankMagic = fourCharacters("FxBk");

// A program record: magics, versions, fxID, count, name, then 4 bytes per value.
constexpr std::size_t programHeaderSize = 56;
constexpr std::size_t parameterCountOffset = 24;
constexpr std::size_t nameOffset = 28;
constexpr std::size_t nameFieldSize = 28;
// More parameters than any plug-in has: a count above this is a damaged file.
constexpr std::int32_t maximumParameterCount = 10000;
// A bounded view of an image being read; callers check the range with has()
// before every read.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data(data), size(size) {}

    bool has(std::size_t offset, std::size_t length) const { return offset <= size && length <= size - offset; }
    std::int32_t integer(std::size_t offset) const;
    float real(std::size_t offset) const;
    // The name field: up to its first NUL, or all of it.
    std::string name(std::size_t offset) const;

private:
    const unsigned char* data;
    std::size_t size;
};

// A zero-filled image of fixed size being written.
class Writer {
public:
    explicit Writer(std::size_t size) : image(size, 0) {}

    void integer(std::size_t offset, std::int32_t value);
    void real(std::size_t offset, float value);
    // At most the field's 28 characters; a shorter name stays NUL-padded.
    void name(std::size_t offset, const std::string& text);

    std::vector<unsigned char> image;
};

constexpr std::size_t programRecordSize(int parameterCount)
{
    return programHeaderSize + 4 * static_cast<std::size_t>(parameterCount);
}

// Reads the count, name and values of the record at offset into program: a
// longer list grows the image, a shorter one sets the image's remaining
// values to 0. Returns the record's size, or 0 (program untouched) when the
// count is negative or absurd or the record runs past the data.
std::size_t readProgramRecord(const Reader& reader, std::size_t offset, ProgramFile& program);

// Writes a whole record with count values of program at offset.
void writeProgramRecord(Writer& writer, std::size_t offset, std::int32_t fxID, int count, ProgramFile& program);

} // namespace chunk
