#pragma once

#include <atomic>

// A value handed from the threads that change it to the audio thread that
// reads it, without locks: three copies, one being written, one ready, one
// being read. The writer never waits for the reader nor the reader for the
// writer; the reader always moves to the latest value written. One writer
// at a time (the caller serialises writers), one reader.
template <class T>
class LatestValue {
public:
    explicit LatestValue(const T& initial)
    {
        for (T& slot : slots)
            slot = initial;
    }

    // Writer: fill the draft, then publish it.
    T& draft() { return slots[writing]; }
    void publish() { writing = ready.exchange(writing | kFresh, std::memory_order_acq_rel) & kIndex; }

    // Reader: moves to the latest published value, if there is a newer one.
    void take()
    {
        if ((ready.load(std::memory_order_relaxed) & kFresh) == 0)
            return;
        reading = ready.exchange(reading, std::memory_order_acq_rel) & kIndex;
    }
    const T& current() const { return slots[reading]; }

private:
    static constexpr int kIndex = 3;
    static constexpr int kFresh = 4;

    T slots[3];
    int writing = 0;
    std::atomic<int> ready{1};
    int reading = 2;
};
