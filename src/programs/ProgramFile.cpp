/*
 * Keeps the fxID, name and values of one program and hands loading and saving to the format found
 * by the path's extension.
 */
#include "programs/ProgramFile.h"

#include "programs/ProgramFormat.h"

#include <algorithm>

ProgramFile::ProgramFile(std::int32_t fxID, int parameterCount, const std::string& name)
    : fxID(fxID), values(static_cast<std::size_t>(std::max(parameterCount, 0)), 0.0f), name(name)
{
    // The tables keep a pointer to the handler, which is a process-wide constant, so copies of the
    // image can share it.
    loadFormats.add(programFormat);
    saveFormats.add(programFormat);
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
    // With 62 values, 70 gives the last one and -3 the first. The reference may dangle once the
    // count grows.
    return values[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(values.size()) - 1))];
}

ProgramFile& ProgramFile::operator=(const ProgramFile& other)
{
    fxID = other.fxID;
    values = other.values;
    name = other.name;
    return *this;
}

bool ProgramFile::load(const std::string& path) { return loadFormats.load(*this, path); }

void ProgramFile::save(const std::string& path) { saveFormats.save(*this, path); }
