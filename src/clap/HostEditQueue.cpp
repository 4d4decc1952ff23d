#include "clap/HostEditQueue.h"

HostEditQueue::HostEditQueue()
{
    for (std::size_t i = 0; i < capacity; ++i)
        cells[i].sequence.store(i, std::memory_order_relaxed);
}

bool HostEditQueue::push(const Edit& edit)
{
    std::size_t position = pushPosition.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells[position & (capacity - 1)];
        const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
        const auto difference = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
        if (difference == 0) {
            if (pushPosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                cell.edit = edit;
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        } else if (difference < 0) {
            return false; // full
        } else {
            position = pushPosition.load(std::memory_order_relaxed);
        }
    }
}

bool HostEditQueue::pop(Edit& edit)
{
    const std::size_t position = popPosition.load(std::memory_order_relaxed);
    Cell& cell = cells[position & (capacity - 1)];
    const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
    if (static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position + 1) < 0)
        return false; // empty, or the edit there is still being written
    edit = cell.edit;
    popPosition.store(position + 1, std::memory_order_relaxed);
    cell.sequence.store(position + capacity, std::memory_order_release);
    return true;
}
