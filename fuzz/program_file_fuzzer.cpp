// The program file reader takes files of unknown origin. Whatever it is
// given, it stays inside the data and the image, and a file it accepts
// writes back to an image that reads back to the same program.

#include "programs/ChunkLayout.h"
#include "programs/ParameterTable.h"
#include "programs/ProgramFile.h"
#include "programs/ProgramFormat.h"

#include <bit>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size > ProgramFormat::maximumFileSize)
        return 0; // refused before reading
    ProgramFile program(fourCharacters("Vok1"), parameters::count, "");
    if (!programFormat.readFromMemory(program, data, size))
        return 0;
    const int count = program.getParameterCount();
    if (count < parameters::count || count > chunk::maximumParameterCount || program.getName().size() > chunk::nameFieldSize)
        std::abort();

    const auto image = programFormat.writeToMemory(program);
    ProgramFile again(fourCharacters("Vok1"), parameters::count, "");
    if (!programFormat.readFromMemory(again, image.data(), image.size()) || again.getParameterCount() != count ||
        again.getName() != program.getName())
        std::abort();
    for (int p = 0; p < count; ++p)
        if (std::bit_cast<std::uint32_t>(again.value(p)) != std::bit_cast<std::uint32_t>(program.value(p)))
            std::abort();
    return 0;
}
