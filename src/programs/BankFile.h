#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// In-memory images of VST 2.x program (fxp) and bank (fxb) files with regular
// parameter lists. Plain heap objects, owned by the caller for one load or save.

class ProgramFile {
public:
    ProgramFile(std::int32_t fxID, int parameterCount, const std::string& name);
    virtual ~ProgramFile() = default;

    virtual void setFxID(std::int32_t id);
    // Keeps the first values that fit; new ones are 0.
    virtual void setParameterCount(int count);
    virtual void setName(const std::string& text);
    virtual std::int32_t getFxID() const;
    virtual int getParameterCount() const;
    virtual const std::string& getName() const;
    // Value i, with i limited to count - 1 (and to 0 from below).
    virtual float& value(int i);
    virtual ProgramFile& operator=(const ProgramFile& other);

    ProgramFile(const ProgramFile& other) = default;

private:
    std::int32_t fxID;
    std::vector<float> values;
    std::string name;
};

class BankFile {
public:
    BankFile(std::int32_t fxID, int programCount, int parameterCount, const std::string& name);
    virtual ~BankFile() = default;

    virtual void setFxID(std::int32_t id);
    // Replaces the programs with fresh ones.
    virtual void setProgramCount(int count);
    virtual void setParameterCount(int count);
    virtual void setName(const std::string& text);
    virtual std::int32_t getFxID() const;
    virtual int getProgramCount() const;
    virtual int getParameterCount() const;
    virtual const std::string& getName() const;
    // Program i, with i limited to count - 1 (and to 0 from below).
    virtual ProgramFile& program(int i);
    virtual BankFile& operator=(const BankFile& other);

    BankFile(const BankFile& other) = default;

    // Reads a bank image from memory; see BankFormat.
    bool loadFromMemory(const void* data, std::size_t size);

private:
    std::int32_t fxID;
    int parameterCount;
    std::vector<ProgramFile> programs;
    std::string name;
};

// Reader and writer of bank files. Every multi-byte field is big-endian.
class BankFormat {
public:
    static constexpr const char* extension = "fxb";
    static constexpr std::size_t headerSize = 156;
    static constexpr std::size_t programHeaderSize = 56;
    static constexpr std::size_t nameFieldSize = 28;
    // More parameters than any plug-in has: a count above this is a damaged file.
    static constexpr std::int32_t maximumParameterCount = 10000;

    // Fills the image from the bank file in data[0..size). Fails, leaving the
    // image in an unspecified but valid state, on a wrong chunk or format
    // magic, fxID or program count, and on data shorter than its header and
    // counts imply; never reads outside the data.
    bool readFromMemory(BankFile& bank, const void* data, std::size_t size) const;

    // The whole file image: 156 + P (56 + 4n) bytes.
    std::vector<unsigned char> writeToMemory(BankFile& bank) const;
};

extern const BankFormat bankFormat;

constexpr std::int32_t fourCharacters(const char (&text)[5])
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])));
}
