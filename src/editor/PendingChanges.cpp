#include "editor/PendingChanges.h"

// Each record stores its data before raising its flag (release); each take
// lowers the flag before reading the data (acquire). A record racing a take
// either lands in this take or raises the flag again for the next one, so
// the latest change is never lost.

void PendingChanges::recordValue(int index, float value)
{
    if (index < 0 || index >= parameterCount)
        return;
    const auto i = static_cast<std::size_t>(index);
    values[i].store(value, std::memory_order_relaxed);
    changed[i].store(true, std::memory_order_release);
    raise();
}

void PendingChanges::recordProgramName(std::int32_t program)
{
    nameProgram.store(program, std::memory_order_relaxed);
    nameChanged.store(true, std::memory_order_release);
    raise();
}

void PendingChanges::recordProgramList(std::int32_t program, bool rebuild)
{
    listProgram.store(program, std::memory_order_relaxed);
    // A rebuild asked for stays asked for until idle has done it.
    if (rebuild)
        listRebuild.store(true, std::memory_order_relaxed);
    listChanged.store(true, std::memory_order_release);
    raise();
}

bool PendingChanges::takeValue(int index, float& value)
{
    if (index < 0 || index >= parameterCount)
        return false;
    const auto i = static_cast<std::size_t>(index);
    if (!changed[i].exchange(false, std::memory_order_acq_rel))
        return false;
    value = values[i].load(std::memory_order_relaxed);
    return true;
}

bool PendingChanges::takeProgramName(std::int32_t& program)
{
    if (!nameChanged.exchange(false, std::memory_order_acq_rel))
        return false;
    program = nameProgram.load(std::memory_order_relaxed);
    return true;
}

bool PendingChanges::takeProgramList(std::int32_t& program, bool& rebuild)
{
    if (!listChanged.exchange(false, std::memory_order_acq_rel))
        return false;
    program = listProgram.load(std::memory_order_relaxed);
    rebuild = listRebuild.exchange(false, std::memory_order_relaxed);
    return true;
}

void PendingChanges::clear()
{
    for (auto& flag : changed)
        flag.store(false, std::memory_order_relaxed);
    nameChanged.store(false, std::memory_order_relaxed);
    listChanged.store(false, std::memory_order_relaxed);
    listRebuild.store(false, std::memory_order_relaxed);
    anyChange.store(false, std::memory_order_relaxed);
}
