#pragma once

#include <atomic>
#include <thread>

// Who may change the program bank and the current program right now. The
// user-interface thread acquires it for its compound changes (program
// selection, chunk and file loads, copies, renames) and waits the few
// microseconds the audio thread may hold it; the audio thread only ever
// tries, and carries a MIDI program change over to its next block when the
// other thread is busy, so it never waits. The owner may acquire again.
class StateOwnership {
public:
    bool tryAcquire()
    {
        const std::thread::id me = std::this_thread::get_id();
        if (owner.load(std::memory_order_acquire) == me) {
            ++depth;
            return true;
        }
        std::thread::id none;
        if (!owner.compare_exchange_strong(none, me, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        depth = 1;
        return true;
    }

    void acquire()
    {
        while (!tryAcquire())
            std::this_thread::yield();
    }

    void release()
    {
        if (--depth == 0)
            owner.store(std::thread::id(), std::memory_order_release);
    }

private:
    std::atomic<std::thread::id> owner{};
    int depth = 0; // read and written by the owner only
};

// Holds the ownership for one scope of the user-interface thread.
class OwnedState {
public:
    explicit OwnedState(StateOwnership& ownership) : ownership(ownership) { ownership.acquire(); }
    ~OwnedState() { ownership.release(); }
    OwnedState(const OwnedState&) = delete;
    OwnedState& operator=(const OwnedState&) = delete;

private:
    StateOwnership& ownership;
};
