// The program bank: selection, names, copying, the clipboard, the factory
// bank and the state chunk.

#include "core/Synth.h"

#include "core/ParameterValues.h"
#include "platform/Resources.h"
#include "programs/BankFile.h"
#include "programs/BoundedText.h"
#include "programs/StateChunk.h"

#include <algorithm>

namespace core {

using parameters::heldInRange;
using parameters::storedValue;

int Synth::currentProgram() const
{
    return program.load(std::memory_order_relaxed);
}

void Synth::setCurrentProgram(int selected)
{
    program.store(selected, std::memory_order_relaxed);
}

void Synth::normaliseProgram(ProgramRecord& record)
{
    if (record.isOldFormat())
        record.convertFromOldFormat();
    for (int index = 0; index < parameterCount; ++index)
        if (index != parameters::formatMarker)
            record.storeValue(index, storedValue(index, heldInRange(record.valueAt(index))));
    record.storeValue(parameters::formatMarker, 1.0f);
}

void Synth::selectProgram(int selected)
{
    {
        const OwnedState owned(ownership);
        selectOwnedProgram(selected);
    }
    applyPendingHere();
}

int Synth::selectProgramAndTell(int selected)
{
    selectProgram(selected);
    tellValuesChanged();
    return currentProgram();
}

void Synth::tellValuesChanged()
{
    host->valuesChanged(callingThread());
}

// The engine resets the voice and takes every value on at its next block
// (after fading a sounding note); the host, the editor and the program see
// the new program at once.
void Synth::selectOwnedProgram(int requested)
{
    const int selected = std::clamp(requested, 0, programCount - 1);
    setCurrentProgram(selected);
    ProgramRecord& record = programs[selected];
    normaliseProgram(record);

    float values[parameters::count];
    for (int index = 0; index < parameterCount; ++index)
        values[index] = record.valueAt(index);
    inbox.postProgram(values);

    if (editorView != nullptr) {
        for (int index : parameters::applyOrder)
            editorView->parameterChanged(index, values[index]);
    }
    showProgramName();
    showProgramList(false);
}

void Synth::selectProgramFromMidi(int requested)
{
    if (!ownership.tryAcquire()) {
        midiProgramWaiting = requested;
        return;
    }
    midiProgramWaiting = -1;
    selectOwnedProgram(requested);
    ownership.release();
    tellValuesChanged();
}

void Synth::applyProgramValues(const float (&values)[parameters::count])
{
    resetVoice();
    for (parameters::Id index : parameters::applyOrder) {
        if (index == parameters::filterResetBefore)
            voice.resetFilter();
        applyValue(index, values[index]);
    }
}

void Synth::renameProgram(const char* name)
{
    {
        const OwnedState owned(ownership);
        programs[currentProgram()].setName(name);
    }
    showProgramName();
    showProgramList(true);
}

void Synth::showProgramName()
{
    if (programDisplay != nullptr)
        programDisplay->programNameChanged(currentProgram());
}

void Synth::showProgramList(bool namesChanged)
{
    if (programDisplay != nullptr)
        programDisplay->programListChanged(currentProgram(), namesChanged);
    if (namesChanged)
        host->programListChanged();
}

std::string Synth::programName(int index) const
{
    if (!ProgramBank::contains(index))
        return {};
    char name[ProgramRecord::nameSize] = {};
    copyBoundedText(name, programs[index].name, ProgramRecord::nameSize);
    return name;
}

std::string Synth::programNameAt(int index)
{
    return programName(index);
}

void Synth::renameCurrentProgram(const std::string& name)
{
    renameProgram(name.c_str());
}

int Synth::currentProgramNumber() const
{
    return currentProgram();
}

int Synth::selectProgramNumber(int selected)
{
    return selectProgramAndTell(selected);
}

int Synth::selectPreviousProgram()
{
    return selectProgramAndTell(std::max(currentProgram() - 1, 0));
}

int Synth::selectNextProgram()
{
    return selectProgramAndTell(std::min(currentProgram() + 1, programCount - 1));
}

bool Synth::copyCurrentProgramTo(int destination)
{
    if (!ProgramBank::contains(destination))
        return false;
    const OwnedState owned(ownership);
    programs[destination].assign(programs[currentProgram()]);
    return true;
}

void Synth::copyCurrentProgram()
{
    programClipboard = &programs[currentProgram()];
}

void Synth::pasteProgram()
{
    if (programClipboard == nullptr)
        return;
    const OwnedState owned(ownership);
    ProgramRecord copied;
    copied.assign(*programClipboard);
    programs[currentProgram()].assign(copied);
    selectProgram(currentProgram());
}

void Synth::loadFactoryBank()
{
    const platform::Resource bank = platform::findResource("PRESET_RESOURCE", "PRESETS");
    if (bank)
        loadBankImage(bank.data, bank.size);
}

bool Synth::loadBankImage(const void* data, std::size_t size)
{
    BankFile bank(uniqueId, programCount, parameterCount, "");
    if (!bank.loadFromMemory(data, size))
        return false;
    applyBank(bank);
    return true;
}

void Synth::applyBank(BankFile& bank)
{
    const OwnedState owned(ownership);
    for (int i = 0; i < programCount; ++i) {
        ProgramFile& image = bank.program(i);
        char name[ProgramRecord::nameSize];
        copyBoundedText(name, image.getName().c_str(), ProgramRecord::nameSize);
        for (int p = 0; p < parameterCount; ++p)
            programs[i].storeValue(p, ProgramRecord::valueFromFile(image.value(p)));
        programs[i].setName(name);
        normaliseProgram(programs[i]);
    }
    showProgramList(true);
    selectProgram(currentProgram());
}

std::vector<unsigned char> Synth::saveState(Scope scope)
{
    const OwnedState owned(ownership);
    ProgramBank snapshot;
    for (int i = 0; i < programCount; ++i)
        snapshot[i].assign(programs[i]);
    const int current = currentProgram();
    return scope == Scope::currentProgram ? statechunk::writeProgram(snapshot[current], uniqueId)
                                          : statechunk::writeState(snapshot, current, uniqueId, tuning.state());
}

// Nothing changes unless the whole chunk checks out; a taken chunk selects
// its program with the usual reset.
bool Synth::loadState(const void* data, std::size_t size, Scope scope)
{
    if (data == nullptr || size == 0)
        return false;
    if (scope == Scope::currentProgram) {
        ProgramRecord read;
        if (!statechunk::readProgram(data, size, uniqueId, read))
            return false;
        const OwnedState owned(ownership);
        programs[currentProgram()].assign(read);
        showProgramList(true);
        selectProgram(currentProgram());
    } else {
        ProgramBank read;
        int current = 0;
        TuningState readTuning;
        ReadError refused;
        // The session's tuning comes with it (equal temperament for a chunk
        // from before tunings); one the tuning refuses refuses the chunk.
        if (!statechunk::readState(data, size, uniqueId, read, current, readTuning) ||
            !Tuning::check(readTuning, refused))
            return false;
        tuning.restore(readTuning, refused);
        const OwnedState owned(ownership);
        for (int i = 0; i < programCount; ++i)
            programs[i].assign(read[i]);
        showProgramList(true);
        selectProgram(current);
    }
    tellValuesChanged();
    return true;
}

} // namespace core
