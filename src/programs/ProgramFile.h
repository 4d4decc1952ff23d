#pragma once

#include "programs/FormatHandler.h"

#include <cstdint>
#include <string>
#include <vector>

// In-memory image of a VST 2.x program file (fxp) with a regular parameter
// list. A plain heap object, owned by the caller for one load or save.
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
    // Copies count, name, fxID and values; the format tables stay.
    virtual ProgramFile& operator=(const ProgramFile& other);

    ProgramFile(const ProgramFile& other) = default;

    // Through the extension tables: only "fxp" is known. A load that fails
    // leaves the image in an unspecified but valid state.
    bool load(const std::string& path);
    void save(const std::string& path);

private:
    std::int32_t fxID;
    std::vector<float> values;
    std::string name;
    FormatTable<ProgramFile> loadFormats;
    FormatTable<ProgramFile> saveFormats;
};
