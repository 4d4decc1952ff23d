// The per-user store's file may be damaged, truncated or edited by hand.
// Parsing any bytes stays in bounds, and whatever parses formats to a text
// that parses to the same document.

#include "platform/SettingsFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace platform;
    SettingsDocument document;
    if (parseSettingsFile(data, size, document) != ParseResult::ok) {
        if (!document.keys.empty())
            std::abort(); // a rejected file yields nothing
        return 0;
    }
    const std::string text = formatSettingsFile(document);
    SettingsDocument again;
    if (parseSettingsFile(reinterpret_cast<const unsigned char*>(text.data()), text.size(), again) != ParseResult::ok)
        std::abort();
    if (formatSettingsFile(again) != text || again.keys.size() != document.keys.size())
        std::abort();
    for (const auto& key : document.keys)
        for (const auto& value : key.values)
            if (value.data.size() > maximumValueSize || value.name.empty() || value.name.size() > maximumNameLength)
                std::abort();
    return 0;
}
