// The session chunk comes from whatever a host stored, possibly from another
// version or damaged on disk. Whatever it is given, the reader stays inside
// the data; a chunk it takes holds values inside 0..1 and writes back to a
// chunk that reads back to the same programs and current program.

#include "programs/StateChunk.h"

#include <bit>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::int32_t fxID = 0x566F6B31; // "Vok1"
    ProgramBank bank;
    int current = -1;
    if (!statechunk::readState(data, size, fxID, bank, current))
        return 0;
    if (!ProgramBank::contains(current))
        std::abort();
    for (int i = 0; i < ProgramBank::size; ++i)
        for (float v : bank[i].values)
            if (!(v >= 0.0f && v <= 1.0f))
                std::abort();

    const auto image = statechunk::writeState(bank, current, fxID);
    ProgramBank again;
    int againCurrent = -1;
    if (!statechunk::readState(image.data(), image.size(), fxID, again, againCurrent) || againCurrent != current)
        std::abort();
    for (int i = 0; i < ProgramBank::size; ++i) {
        if (std::strcmp(again[i].name, bank[i].name) != 0 ||
            std::memcmp(again[i].values, bank[i].values, sizeof bank[i].values) != 0)
            std::abort();
    }
    return 0;
}
