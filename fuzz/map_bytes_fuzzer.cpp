// The MIDI-learn map parser takes bytes from the per-user store and from
// .ccm files of unknown origin. Whatever it is given, parsing stays in
// bounds, and the map it yields encodes within the read limit and parses
// back to itself.

#include "midilearn/MapBytes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace midilearn;
    if (size > maximumMapBytes)
        return 0; // refused before parsing
    const ControllerLists lists = parseMapBytes(data, size);
    std::size_t entries = 0;
    for (const auto& list : lists) {
        entries += list.size();
        for (const auto parameter : list)
            if (parameter == endOfEntry)
                std::abort();
    }
    if (entries > entryCapacity)
        std::abort();

    const auto bytes = encodeMapBytes(lists);
    if (bytes.size() > maximumMapBytes)
        std::abort();
    const ControllerLists again = parseMapBytes(bytes.data(), bytes.size());
    for (int c = 0; c < learnedControllerCount; ++c)
        if (again[static_cast<std::size_t>(c)] != lists[static_cast<std::size_t>(c)])
            std::abort();
    if (!again[overflowList].empty())
        std::abort(); // list 120 is never written
    return 0;
}
