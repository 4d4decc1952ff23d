/*
 * Holds a bank as an id, a parameter count and a list of program images, and leaves reading and
 * writing to a format object. Loading and saving by path go through tables filled in the
 * constructor, while a memory image goes straight to the format. Callers load, check the result,
 * then reach programs by reference.
 */
#include "programs/BankFile.h"

#include "programs/BankFormat.h"

#include <algorithm>

BankFile::BankFile(std::int32_t fxID, int programCount, int parameterCount, const std::string& name)
    : fxID(fxID), parameterCount(std::max(parameterCount, 0)), name(name)
{
    // Needs the id and parameter count already set, since the new programs are built from them.
    setProgramCount(programCount);
    loadFormats.add(bankFormat);
    saveFormats.add(bankFormat);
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
    // An empty bank gains one program here so the reference has a target. With 64 programs, index
    // 70 gives program 63.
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

bool BankFile::load(const std::string& path) { return loadFormats.load(*this, path); }

void BankFile::save(const std::string& path) { saveFormats.save(*this, path); }

bool BankFile::loadFromMemory(const void* data, std::size_t size)
{
    return bankFormat.readFromMemory(*this, data, size);
}
