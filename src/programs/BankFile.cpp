#include "programs/BankFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

// ---------------------------------------------------------------- ProgramFile

ProgramFile::ProgramFile(std::int32_t fxID, int parameterCount, const std::string& name)
    : fxID(fxID), values(static_cast<std::size_t>(std::max(parameterCount, 0)), 0.0f), name(name)
{
}

void ProgramFile::setFxID(std::int32_t id) { fxID = id; }

void ProgramFile::setParameterCount(int count) { values.resize(static_cast<std::size_t>(std::max(count, 0)), 0.0f); }

void ProgramFile::setName(const std::string& text) { name = text; }

std::int32_t ProgramFile::getFxID() const { return fxID; }

int ProgramFile::getParameterCount() const { return static_cast<int>(values.size()); }

const std::string& ProgramFile::getName() const { return name; }

float& ProgramFile::value(int i)
{
    // An image without values still hands out a valid reference.
    if (values.empty())
        values.resize(1, 0.0f);
    return values[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(values.size()) - 1))];
}

ProgramFile& ProgramFile::operator=(const ProgramFile& other)
{
    fxID = other.fxID;
    values = other.values;
    name = other.name;
    return *this;
}

// ------------------------------------------------------------------- BankFile

BankFile::BankFile(std::int32_t fxID, int programCount, int parameterCount, const std::string& name)
    : fxID(fxID), parameterCount(std::max(parameterCount, 0)), name(name)
{
    setProgramCount(programCount);
}

void BankFile::setFxID(std::int32_t id) { fxID = id; }

void BankFile::setProgramCount(int count)
{
    programs.assign(static_cast<std::size_t>(std::max(count, 0)), ProgramFile(fxID, parameterCount, ""));
}

void BankFile::setParameterCount(int count)
{
    parameterCount = std::max(count, 0);
    for (auto& program : programs)
        program.setParameterCount(parameterCount);
}

void BankFile::setName(const std::string& text) { name = text; }

std::int32_t BankFile::getFxID() const { return fxID; }

int BankFile::getProgramCount() const { return static_cast<int>(programs.size()); }

int BankFile::getParameterCount() const { return parameterCount; }

const std::string& BankFile::getName() const { return name; }

ProgramFile& BankFile::program(int i)
{
    if (programs.empty())
        programs.assign(1, ProgramFile(fxID, parameterCount, ""));
    return programs[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(programs.size()) - 1))];
}

BankFile& BankFile::operator=(const BankFile& other)
{
    fxID = other.fxID;
    parameterCount = other.parameterCount;
    programs = other.programs;
    name = other.name;
    return *this;
}

bool BankFile::loadFromMemory(const void* data, std::size_t size)
{
    return bankFormat.readFromMemory(*this, data, size);
}

// ----------------------------------------------------------------- BankFormat

const BankFormat bankFormat;

namespace {

constexpr std::int32_t chunkMagic = fourCharacters("CcnK");
constexpr std::int32_t bankMagic = fourCharacters("FxBk");
constexpr std::int32_t programMagic = fourCharacters("FxCk");

// A bounded view of the image being read; every read checks its range first.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data(data), size(size) {}

    bool has(std::size_t offset, std::size_t length) const { return offset <= size && length <= size - offset; }

    std::int32_t integer(std::size_t offset) const
    {
        const unsigned char* p = data + offset;
        return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                         (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
    }

    float real(std::size_t offset) const { return std::bit_cast<float>(integer(offset)); }

    std::string name(std::size_t offset) const
    {
        const char* text = reinterpret_cast<const char*>(data + offset);
        std::size_t length = 0;
        while (length < BankFormat::nameFieldSize && text[length] != '\0')
            ++length;
        return std::string(text, length);
    }

private:
    const unsigned char* data;
    std::size_t size;
};

class Writer {
public:
    explicit Writer(std::size_t size) : image(size, 0) {}

    void integer(std::size_t offset, std::int32_t value)
    {
        const auto bits = static_cast<std::uint32_t>(value);
        image[offset] = static_cast<unsigned char>(bits >> 24);
        image[offset + 1] = static_cast<unsigned char>(bits >> 16);
        image[offset + 2] = static_cast<unsigned char>(bits >> 8);
        image[offset + 3] = static_cast<unsigned char>(bits);
    }

    void real(std::size_t offset, float value) { integer(offset, std::bit_cast<std::int32_t>(value)); }

    void name(std::size_t offset, const std::string& text)
    {
        std::memcpy(image.data() + offset, text.data(), std::min(text.size(), BankFormat::nameFieldSize));
    }

    std::vector<unsigned char> image;
};

// The values of one program record at data[offset..], as a program file
// carries them: a longer list grows the image, a shorter one leaves the
// image's remaining values at 0.
void readValues(const Reader& reader, std::size_t offset, int count, ProgramFile& program)
{
    if (count > program.getParameterCount())
        program.setParameterCount(count);
    const int total = program.getParameterCount();
    for (int i = 0; i < total; ++i)
        program.value(i) = i < count ? reader.real(offset + 4 * static_cast<std::size_t>(i)) : 0.0f;
}

} // namespace

bool BankFormat::readFromMemory(BankFile& bank, const void* data, std::size_t size) const
{
    if (data == nullptr)
        return false;
    const Reader reader(static_cast<const unsigned char*>(data), size);
    if (!reader.has(0, headerSize))
        return false;
    if (reader.integer(0) != chunkMagic || reader.integer(8) != bankMagic || reader.integer(16) != bank.getFxID() ||
        reader.integer(24) != bank.getProgramCount())
        return false;

    std::size_t offset = headerSize;
    for (int i = 0; i < bank.getProgramCount(); ++i) {
        if (!reader.has(offset, programHeaderSize))
            return false;
        const std::int32_t count = reader.integer(offset + 24);
        if (count < 0 || count > maximumParameterCount)
            return false;
        const std::size_t valuesSize = 4 * static_cast<std::size_t>(count);
        if (!reader.has(offset + programHeaderSize, valuesSize))
            return false;
        ProgramFile& program = bank.program(i);
        program.setName(reader.name(offset + 28));
        readValues(reader, offset + programHeaderSize, count, program);
        offset += programHeaderSize + valuesSize;
    }
    return true;
}

std::vector<unsigned char> BankFormat::writeToMemory(BankFile& bank) const
{
    const int programCount = bank.getProgramCount();
    const int count = bank.getParameterCount();
    const std::size_t programSize = programHeaderSize + 4 * static_cast<std::size_t>(count);
    Writer writer(headerSize + static_cast<std::size_t>(programCount) * programSize);

    writer.integer(0, chunkMagic);
    writer.integer(4, static_cast<std::int32_t>(writer.image.size() - 8));
    writer.integer(8, bankMagic);
    writer.integer(12, 1);
    writer.integer(16, bank.getFxID());
    writer.integer(20, 1);
    writer.integer(24, programCount);

    for (int i = 0; i < programCount; ++i) {
        ProgramFile& program = bank.program(i);
        const std::size_t offset = headerSize + static_cast<std::size_t>(i) * programSize;
        writer.integer(offset, chunkMagic);
        writer.integer(offset + 4, static_cast<std::int32_t>(programSize - 8));
        writer.integer(offset + 8, programMagic);
        writer.integer(offset + 12, 1);
        writer.integer(offset + 16, bank.getFxID());
        writer.integer(offset + 20, 1);
        writer.integer(offset + 24, count);
        writer.name(offset + 28, program.getName());
        for (int p = 0; p < count; ++p)
            writer.real(offset + programHeaderSize + 4 * static_cast<std::size_t>(p), program.value(p));
    }
    return std::move(writer.image);
}
