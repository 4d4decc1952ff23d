// The program bank: selection, names, copying, the clipboard and the factory bank.

#include "plugin/kestu.h"

#include "platform/Resources.h"
#include "programs/BankFormat.h"
#include "programs/BoundedText.h"
#include "programs/ParameterTable.h"

#include <algorithm>
#include <cstring>

using namespace vst;

namespace {

// The order a program reaches the engine: each envelope gets its sustain
// before its decay, and the filter is reset between the two groups.
constexpr int firstGroup[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                              17, 46, 47, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr int secondGroup[] = {49, 32, 33, 35, 34, 36, 37, 39, 38, 40, 41, 42, 43, 44,
                               45, 48, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 61};
// 34 and 27 entries make 61, one short of the parameter count, because index 60 is in neither
// group. Only sizes are compared, so swapping one index for a duplicate still compiles.
static_assert(std::size(firstGroup) + std::size(secondGroup) == parameters::count - 1);

} // namespace

void kestu::setProgram(VstInt32 program)
{
    // Set before anything else, because setParameter writes into the slot curProgram names.
    // Out-of-range numbers land on the nearest end: a MIDI program change to 100 selects 63.
    curProgram = std::clamp<VstInt32>(program, 0, programCount - 1);
    resetVoice();

    ProgramRecord& record = programs[curProgram];
    if (record.isOldFormat())
        record.convertFromOldFormat();

    // Each call also stores the value back into this same record, so values that need snapping are
    // snapped in the program as well as in the engine.
    for (int index : firstGroup)
        setParameter(index, record.values[index]);
    voice.resetFilter();
    for (int index : secondGroup)
        setParameter(index, record.values[index]);

    if (editor != nullptr) {
        editor->setParameter(parameters::kProgramNameChanged, 0.0f);
        editor->setParameter(parameters::kProgramListChanged, 0.0f);
    }
    // Neither group carries the marker, so it is written straight into the record.
    record.values[parameters::formatMarker] = 1.0f;
}

void kestu::setProgramName(char* name)
{
    programs[curProgram].setName(name);
    if (editor != nullptr) {
        editor->setParameter(parameters::kProgramNameChanged, 0.0f);
        editor->setParameter(parameters::kProgramListChanged, 1.0f);
    }
}

void kestu::getProgramName(char* name)
{
    copyBoundedText(name, programs[curProgram].name, ProgramRecord::nameSize);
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
    // Name and values are copied together; the engine is not touched, as the current program stays
    // the same.
    programs[destination] = programs[curProgram];
    return true;
}

void kestu::copyCurrentProgram()
{
    programClipboard = &programs[curProgram];
}

void kestu::pasteProgram()
{
    if (programClipboard == nullptr)
        return;
    const ProgramRecord copied = *programClipboard;
    programs[curProgram] = copied;
    // Writing the slot does not reach the engine; selecting the same program again sends it the
    // pasted values.
    setProgram(curProgram);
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
    // The loop moves curProgram through all slots and would otherwise end on program 63.
    const VstInt32 remembered = curProgram;
    for (int i = 0; i < programCount; ++i) {
        ProgramFile& image = bank.program(i);
        char name[ProgramRecord::nameSize];
        copyBoundedText(name, image.getName().c_str(), ProgramRecord::nameSize);
        for (int p = 0; p < parameterCount; ++p)
            programs[i].values[p] = ProgramRecord::valueFromFile(image.value(p));
        // Values must be in the slot before this call sends them to the engine, and the name must
        // follow it, since setProgramName writes to the current slot.
        setProgram(i);
        setProgramName(name);
    }
    setProgram(remembered);
}
