#pragma once

#include "core/Event.h"

#include <cstddef>
#include <span>
#include <vector>

namespace core {

// The events of one host block on their way into Synth::process; every face
// fills one from its format's lists. Its storage is kept between blocks, so
// the audio thread allocates only when a block brings more events than any
// block before it.
class EventList {
public:
    static constexpr std::size_t initialRoom = 1024;

    EventList() { events.reserve(initialRoom); }

    void reserve(std::size_t room) { events.reserve(room); }
    void add(const Event& event) { events.push_back(event); }
    void clear() { events.clear(); }
    bool empty() const { return events.empty(); }
    std::size_t size() const { return events.size(); }
    std::size_t capacity() const { return events.capacity(); }
    const Event& operator[](std::size_t i) const { return events[i]; }

    // Orders the events by frame, keeping the order of equal ones. Hosts
    // hand events over in order, so this is nearly always one pass; an
    // insertion sort is stable and needs no memory, which the audio thread
    // must not take.
    void sortByFrame()
    {
        for (std::size_t i = 1; i < events.size(); ++i) {
            const Event e = events[i];
            std::size_t j = i;
            for (; j > 0 && events[j - 1].frame > e.frame; --j)
                events[j] = events[j - 1];
            events[j] = e;
        }
    }

    operator std::span<const Event>() const { return events; }

private:
    std::vector<Event> events;
};

} // namespace core
