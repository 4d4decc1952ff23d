#include "core/NoteStack.h"

void NoteStack::push(int key)
{
    if (key < 0 || key >= keyCount || below[key] != -1)
        return; // key 0 is the bottom marker; a held key keeps its place
    above[top] = static_cast<std::int8_t>(key);
    below[key] = top;
    top = static_cast<std::int8_t>(key);
}

void NoteStack::remove(int key)
{
    // Key 0 is never held: releasing it must not unlink the bottom of the chain.
    if (key <= 0 || key >= keyCount)
        return;
    if (key == top) {
        lastReleased = top;
        top = below[key];
        below[key] = -1;
        return;
    }
    if (below[key] == -1)
        return;
    const std::int8_t b = below[key];
    const std::int8_t a = above[key];
    below[key] = -1;
    above[key] = -1;
    below[a] = b;
    above[b] = a;
}

void NoteStack::clear()
{
    below[0] = 0;
    above[0] = 0;
    for (int key = 1; key < keyCount; ++key) {
        below[key] = -1;
        above[key] = -1;
    }
    top = 0;
    lastReleased = 0;
}
