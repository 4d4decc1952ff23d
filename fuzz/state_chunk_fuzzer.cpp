// The session chunk comes from whatever a host stored, possibly from another
// version or damaged on disk. Whatever it is given, the reader stays inside
// the data; a chunk it takes holds values inside 0..1 and writes back to a
// chunk that reads back to the same programs, current program and tuning.

#include "programs/StateChunk.h"

#include <bit>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::int32_t fxID = 0x566F6B31; // "Vok1"
    ProgramBank bank;
    int current = -1;
    TuningState tuning;
    if (!statechunk::readState(data, size, fxID, bank, current, tuning))
        return 0;
    if (!ProgramBank::contains(current))
        std::abort();
    for (int i = 0; i < ProgramBank::size; ++i)
        for (float v : bank[i].values)
            if (!(v >= 0.0f && v <= 1.0f))
                std::abort();

    const auto image = statechunk::writeState(bank, current, fxID, tuning);
    ProgramBank again;
    int againCurrent = -1;
    TuningState againTuning;
    if (!statechunk::readState(image.data(), image.size(), fxID, again, againCurrent, againTuning) ||
        againCurrent != current || !(againTuning == tuning))
        std::abort();
    for (int i = 0; i < ProgramBank::size; ++i) {
        if (std::strcmp(again[i].name, bank[i].name) != 0 ||
            std::memcmp(again[i].values, bank[i].values, sizeof bank[i].values) != 0)
            std::abort();
    }
    return 0;
}
