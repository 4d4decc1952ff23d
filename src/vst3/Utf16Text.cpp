#include "vst3/Utf16Text.h"

namespace vst3 {

void toUtf16(const char* text, std::int16_t* out, std::size_t capacity)
{
    if (capacity == 0)
        return;
    std::size_t i = 0;
    for (; text != nullptr && text[i] != '\0' && i + 1 < capacity; ++i)
        out[i] = static_cast<std::int16_t>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

std::string fromUtf16(const std::int16_t* text, std::size_t capacity)
{
    std::string result;
    for (std::size_t i = 0; text != nullptr && i < capacity && text[i] != 0; ++i) {
        const auto unit = static_cast<std::uint16_t>(text[i]);
        result.push_back(unit < 256 ? static_cast<char>(unit) : '?');
    }
    return result;
}

void copyText(const char* text, char* out, std::size_t capacity)
{
    if (capacity == 0)
        return;
    std::size_t i = 0;
    for (; text != nullptr && text[i] != '\0' && i + 1 < capacity; ++i)
        out[i] = text[i];
    out[i] = '\0';
}

} // namespace vst3
