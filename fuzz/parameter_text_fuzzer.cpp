// A parameter's text comes from whatever a host's user types. Whatever it
// is, reading it stays in bounds; a text that is taken gives a value in
// 0..1 whose display reads back to a value with that same display.

#include "programs/ParameterDisplay.h"
#include "programs/ParameterTable.h"
#include "programs/ParameterText.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int index = data[0] % (parameters::count + 2); // every parameter and two beyond
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    float value = -1.0f;
    if (!parameters::valueFromDisplay(index, text.c_str(), value))
        return 0;
    if (!(value >= 0.0f && value <= 1.0f))
        std::abort();
    char shown[parameters::displaySize] = {};
    parameters::displayOfValue(index, value, shown);
    float again = -1.0f;
    if (!parameters::valueFromDisplay(index, shown, again))
        std::abort();
    char shownAgain[parameters::displaySize] = {};
    parameters::displayOfValue(index, again, shownAgain);
    if (std::strcmp(shown, shownAgain) != 0)
        std::abort();
    return 0;
}
