#pragma once

#include <cstddef>
#include <vector>

namespace vst3 {

// Orders records by their `offset`, keeping the order of equal ones. Hosts
// hand events and changes over in order, so this is nearly always one pass;
// an insertion sort is stable and needs no memory of its own, which the
// audio thread must not take.
template <class Record>
void sortByOffset(std::vector<Record>& records)
{
    for (std::size_t i = 1; i < records.size(); ++i) {
        const Record r = records[i];
        std::size_t j = i;
        for (; j > 0 && records[j - 1].offset > r.offset; --j)
            records[j] = records[j - 1];
        records[j] = r;
    }
}

} // namespace vst3
