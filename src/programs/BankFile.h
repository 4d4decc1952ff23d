#pragma once

#include "programs/FormatHandler.h"
#include "programs/ProgramFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// In-memory image of a VST 2.x bank file (fxb) with regular parameter lists.
// A plain heap object, owned by the caller for one load or save.
class BankFile {
public:
    BankFile(std::int32_t fxID, int programCount, int parameterCount, const std::string& name);
    virtual ~BankFile() = default;

    virtual void setFxID(std::int32_t id);
    // Replaces the programs with fresh ones.
    virtual void setProgramCount(int count);
    virtual void setParameterCount(int count);
    // The bank's own name; no file field carries it.
    virtual void setName(const std::string& text);
    virtual std::int32_t getFxID() const;
    virtual int getProgramCount() const;
    virtual int getParameterCount() const;
    virtual const std::string& getName() const;
    // Program i, with i limited to count - 1 (and to 0 from below).
    virtual ProgramFile& program(int i);
    // Copies everything but the format tables.
    virtual BankFile& operator=(const BankFile& other);

    BankFile(const BankFile& other) = default;

    // Through the extension tables: only "fxb" is known. A load that fails
    // leaves the image in an unspecified but valid state.
    bool load(const std::string& path);
    void save(const std::string& path);
    // Reads a bank image from memory; see BankFormat.
    bool loadFromMemory(const void* data, std::size_t size);

private:
    std::int32_t fxID;
    int parameterCount;
    std::vector<ProgramFile> programs;
    std::string name;
    FormatTable<BankFile> loadFormats;
    FormatTable<BankFile> saveFormats;
};
