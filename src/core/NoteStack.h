#pragma once

#include <cstdint>

// The held keys as a chain from the bottom marker (key 0) up to the most
// recently pressed key still held, which is the one that sounds.
class NoteStack {
public:
    static constexpr int keyCount = 128;

    NoteStack() { clear(); }

    void push(int key);
    void remove(int key);
    void clear();

    bool isHeld(int key) const { return key > 0 && key < keyCount && below[key] != -1; }
    int belowOf(int key) const { return below[key]; }
    int aboveOf(int key) const { return above[key]; }

    std::int8_t top = 0;          // 0 when no key is held
    std::int8_t lastReleased = 0; // the key most recently taken off the top

private:
    std::int8_t below[keyCount]{}; // -1 marks a key that is not held
    std::int8_t above[keyCount]{};
};
