// The bank file reader takes files of unknown origin and the library's own
// factory bank. Whatever it is given, it stays inside the data and the
// images, and a bank it accepts writes back to an image that reads back to
// the same names and first values, one per parameter.

#include "programs/BankFile.h"
#include "programs/BankFormat.h"
#include "programs/ChunkLayout.h"
#include "programs/ParameterTable.h"
#include "programs/ProgramBank.h"

#include <bit>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size > BankFormat::maximumFileSize)
        return 0; // refused before reading
    BankFile bank(fourCharacters("Vok1"), ProgramBank::size, parameters::count, "");
    if (!bankFormat.readFromMemory(bank, data, size))
        return 0;
    if (bank.getProgramCount() != ProgramBank::size)
        std::abort();
    for (int i = 0; i < ProgramBank::size; ++i) {
        const int count = bank.program(i).getParameterCount();
        if (count < parameters::count || count > chunk::maximumParameterCount || bank.program(i).getName().size() > chunk::nameFieldSize)
            std::abort();
    }

    const auto image = bankFormat.writeToMemory(bank);
    if (image.size() != 19612)
        std::abort();
    BankFile again(fourCharacters("Vok1"), ProgramBank::size, parameters::count, "");
    if (!bankFormat.readFromMemory(again, image.data(), image.size()))
        std::abort();
    for (int i = 0; i < ProgramBank::size; ++i) {
        if (again.program(i).getName() != bank.program(i).getName())
            std::abort();
        for (int p = 0; p < parameters::count; ++p)
            if (std::bit_cast<std::uint32_t>(again.program(i).value(p)) !=
                std::bit_cast<std::uint32_t>(bank.program(i).value(p)))
                std::abort();
    }
    return 0;
}
