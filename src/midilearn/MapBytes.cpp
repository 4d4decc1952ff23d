/*
 * Converts between the stored byte form of a controller map and one parameter list per controller.
 * Parsing copes with truncated data and repeated controllers, while encoding writes only the
 * non-empty lists below the overflow list.
 */
#include "midilearn/MapBytes.h"

namespace midilearn {

ControllerLists parseMapBytes(const unsigned char* data, std::size_t size)
{
    ControllerLists lists;
    if (data == nullptr || size <= 2)
        return lists;
    std::size_t entries = 0;
    std::size_t i = 0;
    while (i < size) {
        // Entries for the same controller add to one list: 7, 3, 0xFF, 7, 5, 0xFF gives list 7 the
        // parameters 3 and 5.
        const int controller = data[i] > overflowList ? overflowList : data[i];
        ++i;
        for (; i < size && data[i] != endOfEntry; ++i) {
            if (entries < entryCapacity) {
                lists[static_cast<std::size_t>(controller)].push_back(data[i]);
                ++entries;
            }
        }
        if (i < size)
            ++i; // the entry's 0xFF
    }
    return lists;
}

std::vector<unsigned char> encodeMapBytes(const ControllerLists& lists)
{
    std::vector<unsigned char> bytes;
    for (int c = 0; c < learnedControllerCount; ++c) {
        const auto& list = lists[static_cast<std::size_t>(c)];
        if (list.empty())
            continue;
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.insert(bytes.end(), list.begin(), list.end());
        bytes.push_back(endOfEntry);
    }
    return bytes;
}

} // namespace midilearn
