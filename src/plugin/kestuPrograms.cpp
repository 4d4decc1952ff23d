// The program bank: selection, names, copying, the clipboard and the factory bank.

#include "plugin/kestu.h"

#include "platform/Resources.h"
#include "plugin/ParameterValues.h"
#include "programs/BankFormat.h"
#include "programs/BoundedText.h"
#include "programs/ParameterTable.h"
#include "programs/StateChunk.h"

#include <algorithm>
#include <cstring>

using namespace vst;
using parameters::heldInRange;
using parameters::storedValue;


VstInt32 kestu::currentProgram() const
{
    return std::atomic_ref<VstInt32>(const_cast<VstInt32&>(curProgram)).load(std::memory_order_relaxed);
}

void kestu::setCurrentProgram(VstInt32 program)
{
    std::atomic_ref<VstInt32>(curProgram).store(program, std::memory_order_relaxed);
}

void kestu::normaliseProgram(ProgramRecord& record)
{
    if (record.isOldFormat())
        record.convertFromOldFormat();
    for (int index = 0; index < parameterCount; ++index)
        if (index != parameters::formatMarker)
            record.storeValue(index, storedValue(index, heldInRange(record.valueAt(index))));
    record.storeValue(parameters::formatMarker, 1.0f);
}

void kestu::setProgram(VstInt32 program)
{
    chunkEcho.disarm();
    {
        const OwnedState owned(ownership);
        selectOwnedProgram(program);
    }
    applyPendingHere();
}

// The engine resets the voice and takes every value on at its next block
// (after fading a sounding note); the host, the editor and the program see
// the new program at once.
void kestu::selectOwnedProgram(VstInt32 program)
{
    const VstInt32 selected = std::clamp<VstInt32>(program, 0, programCount - 1);
    setCurrentProgram(selected);
    ProgramRecord& record = programs[selected];
    normaliseProgram(record);

    float values[parameters::count];
    for (int index = 0; index < parameterCount; ++index)
        values[index] = record.valueAt(index);
    inbox.postProgram(values);

    if (editor != nullptr) {
        for (int index : parameters::applyOrder)
            editor->setParameter(index, values[index]);
    }
    showProgramName();
    showProgramList(false);
}

void kestu::selectProgramFromMidi(VstInt32 program)
{
    if (!ownership.tryAcquire()) {
        midiProgramWaiting = program;
        return;
    }
    midiProgramWaiting = -1;
    selectOwnedProgram(program);
    ownership.release();
    updateDisplay();
}

void kestu::applyProgramValues(const float (&values)[parameters::count])
{
    resetVoice();
    for (parameters::Id index : parameters::applyOrder) {
        if (index == parameters::filterResetBefore)
            voice.resetFilter();
        applyValue(index, values[index]);
    }
}

void kestu::setProgramName(char* name)
{
    {
        const OwnedState owned(ownership);
        programs[currentProgram()].setName(name);
    }
    showProgramName();
    showProgramList(true);
}

void kestu::showProgramName()
{
    if (programDisplay != nullptr)
        programDisplay->programNameChanged(currentProgram());
}

void kestu::showProgramList(bool namesChanged)
{
    if (programDisplay != nullptr)
        programDisplay->programListChanged(currentProgram(), namesChanged);
}

std::string kestu::programNameAt(int program)
{
    char name[ProgramRecord::nameSize] = {};
    getProgramNameIndexed(0, program, name);
    return name;
}

void kestu::renameCurrentProgram(const std::string& name)
{
    std::string text = name;
    setProgramName(text.data());
}

void kestu::getProgramName(char* name)
{
    copyBoundedText(name, programs[currentProgram()].name, ProgramRecord::nameSize);
}

bool kestu::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    if (!ProgramBank::contains(index))
        return false;
    copyBoundedText(text, programs[index].name, ProgramRecord::nameSize);
    return true;
}

bool kestu::copyProgram(VstInt32 destination)
{
    if (!ProgramBank::contains(destination))
        return false;
    const OwnedState owned(ownership);
    programs[destination].assign(programs[currentProgram()]);
    return true;
}

void kestu::copyCurrentProgram()
{
    programClipboard = &programs[currentProgram()];
}

void kestu::pasteProgram()
{
    if (programClipboard == nullptr)
        return;
    const OwnedState owned(ownership);
    ProgramRecord copied;
    copied.assign(*programClipboard);
    programs[currentProgram()].assign(copied);
    setProgram(currentProgram());
}

void kestu::loadFactoryBank()
{
    const platform::Resource bank = platform::findResource("PRESET_RESOURCE", "PRESETS");
    if (bank)
        loadBankImage(bank.data, bank.size);
}

bool kestu::loadBankImage(const void* data, std::size_t size)
{
    BankFile bank(uniqueId, programCount, parameterCount, "");
    // The image is read into a temporary bank, so a failed read leaves the slots as they were.
    if (!bank.loadFromMemory(data, size))
        return false;
    applyBank(bank);
    return true;
}

void kestu::applyBank(BankFile& bank)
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
    setProgram(currentProgram());
}

VstInt32 kestu::getChunk(void** data, bool isPreset)
{
    {
        const OwnedState owned(ownership);
        ProgramBank snapshot;
        for (int i = 0; i < programCount; ++i)
            snapshot[i].assign(programs[i]);
        const VstInt32 current = currentProgram();
        chunkImage = isPreset ? statechunk::writeProgram(snapshot[current], uniqueId)
                              : statechunk::writeState(snapshot, current, uniqueId, tuning.state());
    }
    *data = chunkImage.data();
    return static_cast<VstInt32>(chunkImage.size());
}

VstInt32 kestu::hostSetsChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    const VstInt32 taken = setChunk(data, byteSize, isPreset);
    if (taken == 1)
        chunkEcho.arm();
    return taken;
}

// Nothing changes unless the whole chunk checks out; a taken chunk selects
// its program with the usual reset.
VstInt32 kestu::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    if (data == nullptr || byteSize <= 0)
        return 0;
    const auto size = static_cast<std::size_t>(byteSize);
    if (isPreset) {
        ProgramRecord read;
        if (!statechunk::readProgram(data, size, uniqueId, read))
            return 0;
        const OwnedState owned(ownership);
        programs[currentProgram()].assign(read);
        showProgramList(true);
        setProgram(currentProgram());
    } else {
        ProgramBank read;
        int current = 0;
        TuningState readTuning;
        ReadError refused;
        // The session's tuning comes with it (equal temperament for a chunk
        // from before tunings); one the tuning refuses refuses the chunk.
        if (!statechunk::readState(data, size, uniqueId, read, current, readTuning) ||
            !Tuning::check(readTuning, refused))
            return 0;
        tuning.restore(readTuning, refused);
        const OwnedState owned(ownership);
        for (int i = 0; i < programCount; ++i)
            programs[i].assign(read[i]);
        showProgramList(true);
        setProgram(current);
    }
    updateDisplay();
    return 1;
}
