// Program and bank files: loading into and saving from the program bank.

#include "core/Synth.h"

#include "fault/Guard.h"
#include "programs/BankFile.h"
#include "programs/ProgramFile.h"

namespace core {

bool Synth::loadProgram(const std::string& path, bool isProgram)
{
    // A damaged file met by a reader bug must not take the host down.
    bool loaded = false;
    const bool completed = fault::guarded("kestu::loadProgram", [&] {
        fault::injectFault("kestu::loadProgram");
        if (path.empty())
            return;
        loaded = isProgram ? loadProgramFile(path) : loadBankFile(path);
    });
    return completed && loaded;
}

bool Synth::loadProgramFile(const std::string& path)
{
    ProgramFile image(uniqueId, parameterCount, "");
    if (!image.load(path))
        return false;
    settings.programPath = path;

    const OwnedState owned(ownership);
    const std::string name = image.getName().substr(0, ProgramRecord::nameSize - 1);
    renameProgram(name.c_str());
    ProgramRecord& current = programs[currentProgram()];
    for (int p = 0; p < parameterCount; ++p)
        current.storeValue(p, ProgramRecord::valueFromFile(image.value(p)));
    selectProgram(currentProgram());
    tellValuesChanged();
    return true;
}

bool Synth::loadBankFile(const std::string& path)
{
    BankFile bank(uniqueId, programCount, parameterCount, "");
    if (!bank.load(path))
        return false;
    settings.programPath = path;

    applyBank(bank);
    tellValuesChanged();
    return true;
}

bool Synth::saveProgram(const std::string& path, bool isProgram)
{
    if (path.empty())
        return false;
    // The dialogs start from here next time, even if this write fails.
    settings.programPath = path;

    const OwnedState owned(ownership);
    if (isProgram) {
        const ProgramRecord& current = programs[currentProgram()];
        ProgramFile image(uniqueId, parameterCount, current.name);
        for (int p = 0; p < parameterCount; ++p)
            image.value(p) = current.valueAt(p);
        image.save(path);
    } else {
        BankFile bank(uniqueId, programCount, parameterCount, "");
        for (int i = 0; i < programCount; ++i) {
            ProgramFile& image = bank.program(i);
            image.setName(programs[i].name);
            for (int p = 0; p < parameterCount; ++p)
                image.value(p) = programs[i].valueAt(p);
        }
        bank.save(path);
    }
    // Like the host's own saves: a file that could not be written is not reported.
    return true;
}

} // namespace core
