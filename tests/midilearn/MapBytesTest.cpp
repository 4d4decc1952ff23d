// The byte encoding of the map, shared by the store and .ccm files.

#include "midilearn/MapBytes.h"

#include <gtest/gtest.h>

#include <map>

using namespace midilearn;
using Bytes = std::vector<unsigned char>;
using Lists = std::map<int, std::vector<std::uint8_t>>;

namespace {

// Turns the fixed array of lists into a map without the empty ones, so an expected result names
// just the controllers that hold something.
Lists nonEmpty(const ControllerLists& lists)
{
    Lists result;
    for (int c = 0; c < listCount; ++c)
        if (!lists[static_cast<std::size_t>(c)].empty())
            result[c] = lists[static_cast<std::size_t>(c)];
    return result;
}

} // namespace

TEST(MapBytes, EncodesControllersAscendingWithTheirParametersInOrder)
{
    ControllerLists lists;
    lists[74] = {30, 31};
    lists[7] = {45};
    lists[overflowList] = {9}; // never written
    EXPECT_EQ(encodeMapBytes(lists), (Bytes{7, 45, 0xFF, 74, 30, 31, 0xFF}));
    EXPECT_TRUE(encodeMapBytes(ControllerLists{}).empty());
}

TEST(MapBytes, ParsesWhatTheDataSays)
{
    // An entry is a controller byte, its parameter bytes and 0xFF. In the row for numbers above
    // 120, controllers 200 and 121 join 120 in one list, which gives 1, 2, 3 in reading order.
    const std::vector<std::tuple<const char*, Bytes, Lists>> cases = {
        {"nothing", {}, {}},
        {"two bytes are too short", {5, 0xFF}, {}},
        {"one binding", {5, 3, 0xFF}, {{5, {3}}}},
        {"the encoding example", {7, 45, 0xFF, 74, 30, 31, 0xFF}, {{7, {45}}, {74, {30, 31}}}},
        {"numbers above 120 land in list 120", {200, 1, 0xFF, 120, 2, 0xFF, 121, 3, 0xFF}, {{120, {1, 2, 3}}}},
        {"trailing entry without its end", {5, 3, 4}, {{5, {3, 4}}}},
        {"repeats and duplicates are appended", {5, 3, 3, 0xFF, 5, 70, 0xFF}, {{5, {3, 3, 70}}}},
        {"an empty entry", {5, 0xFF, 6, 1, 0xFF}, {{6, {1}}}},
        {"a lone controller at the end", {5, 3, 0xFF, 9}, {{5, {3}}}},
    };
    for (const auto& [label, bytes, expected] : cases)
        EXPECT_EQ(nonEmpty(parseMapBytes(bytes.data(), bytes.size())), expected) << label;
}

TEST(MapBytes, ParsedMapsStayWithinTheirCapacityAndEncodeWithinTheReadLimit)
{
    // With no 0xFF in it, this is one entry for controller 5 with maximumMapBytes - 1 parameters,
    // which the parser has to cut at entryCapacity. Encoding the cut map must then fit the same
    // limit.
    Bytes flood(maximumMapBytes, 3);
    flood[0] = 5;
    const ControllerLists lists = parseMapBytes(flood.data(), flood.size());
    EXPECT_EQ(lists[5].size(), entryCapacity);
    EXPECT_LE(encodeMapBytes(lists).size(), maximumMapBytes);
}
