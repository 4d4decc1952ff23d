// The bank file reader takes files of unknown origin and the library's own
// factory bank. Whatever it is given, it stays inside the data and the
// images, and a bank it accepts writes back to an image that reads back to
// the same names and first 62 values.

#include "programs/BankFile.h"
#include "programs/BankFormat.h"
#include "programs/ChunkLayout.h"

#include <bit>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size > BankFormat::maximumFileSize)
        return 0; // refused before reading
    BankFile bank(fourCharacters("Vok1"), 64, 62, "");
    if (!bankFormat.readFromMemory(bank, data, size))
        return 0;
    if (bank.getProgramCount() != 64)
        std::abort();
    for (int i = 0; i < 64; ++i) {
        const int count = bank.program(i).getParameterCount();
        if (count < 62 || count > chunk::maximumParameterCount || bank.program(i).getName().size() > chunk::nameFieldSize)
            std::abort();
    }

    const auto image = bankFormat.writeToMemory(bank);
    if (image.size() != 19612)
        std::abort();
    BankFile again(fourCharacters("Vok1"), 64, 62, "");
    if (!bankFormat.readFromMemory(again, image.data(), image.size()))
        std::abort();
    for (int i = 0; i < 64; ++i) {
        if (again.program(i).getName() != bank.program(i).getName())
            std::abort();
        for (int p = 0; p < 62; ++p)
            if (std::bit_cast<std::uint32_t>(again.program(i).value(p)) !=
                std::bit_cast<std::uint32_t>(bank.program(i).value(p)))
                std::abort();
    }
    return 0;
}
