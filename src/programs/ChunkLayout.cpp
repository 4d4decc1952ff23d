/*
 * Moves integers, floats and names between memory and big-endian bytes, and builds from them the
 * program record that both formats use. The Reader and Writer accessors do no range checks:
 * readProgramRecord asks has() first, and writing relies on an image sized with programRecordSize.
 */
#include "programs/ChunkLayout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace chunk {

std::int32_t Reader::integer(std::size_t offset) const
{
    const unsigned char* p = data + offset;
    // Widening each byte to unsigned before shifting keeps a first byte of 0x80 or more from
    // shifting into the sign bit of an int.
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}

float Reader::real(std::size_t offset) const { return std::bit_cast<float>(integer(offset)); }

std::string Reader::name(std::size_t offset) const
{
    const char* text = reinterpret_cast<const char*>(data + offset);
    std::size_t length = 0;
    while (length < nameFieldSize && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

void Writer::integer(std::size_t offset, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    image[offset] = static_cast<unsigned char>(bits >> 24);
    image[offset + 1] = static_cast<unsigned char>(bits >> 16);
    image[offset + 2] = static_cast<unsigned char>(bits >> 8);
    image[offset + 3] = static_cast<unsigned char>(bits);
}

void Writer::real(std::size_t offset, float value) { integer(offset, std::bit_cast<std::int32_t>(value)); }

void Writer::name(std::size_t offset, const std::string& text)
{
    // A name of 28 or more characters fills the field and leaves no terminator, which Reader::name
    // accepts.
    std::memcpy(image.data() + offset, text.data(), std::min(text.size(), nameFieldSize));
}

std::size_t readProgramRecord(const Reader& reader, std::size_t offset, ProgramFile& program)
{
    if (!reader.has(offset, programHeaderSize))
        return 0;
    const std::int32_t count = reader.integer(offset + parameterCountOffset);
    // This must come before programRecordSize, where a negative count would turn into a huge
    // unsigned size.
    if (count < 0 || count > maximumParameterCount)
        return 0;
    const std::size_t size = programRecordSize(count);
    // Checked before the program is changed; 62 values need 56 + 4 * 62 = 304 bytes.
    if (!reader.has(offset, size))
        return 0;

    program.setName(reader.name(offset + nameOffset));
    // The count only grows: with 62 values in the image and 10 in the file, values 10 to 61 become
    // 0.
    if (count > program.getParameterCount())
        program.setParameterCount(count);
    const int total = program.getParameterCount();
    for (int i = 0; i < total; ++i)
        program.value(i) = i < count ? reader.real(offset + programHeaderSize + 4 * static_cast<std::size_t>(i)) : 0.0f;
    return size;
}

void writeProgramRecord(Writer& writer, std::size_t offset, std::int32_t fxID, int count, ProgramFile& program)
{
    const std::size_t size = programRecordSize(count);
    writer.integer(offset, chunkMagic);
    writer.integer(offset + 4, static_cast<std::int32_t>(size - 8));
    writer.integer(offset + 8, programMagic);
    writer.integer(offset + 12, 1);
    writer.integer(offset + 16, fxID);
    writer.integer(offset + 20, 1);
    writer.integer(offset + parameterCountOffset, count);
    writer.name(offset + nameOffset, program.getName());
    for (int p = 0; p < count; ++p)
        writer.real(offset + programHeaderSize + 4 * static_cast<std::size_t>(p), program.value(p));
}

} // namespace chunk
