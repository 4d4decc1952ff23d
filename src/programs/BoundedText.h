#pragma once

#include <cstddef>

// Copies at most capacity - 1 characters of source and a terminator into a
// fixed buffer. It never reads past what it keeps, so a source without a
// terminator within that length is safe too.
inline void copyBoundedText(char* destination, const char* source, std::size_t capacity)
{
    if (capacity == 0)
        return;
    std::size_t length = 0;
    if (source != nullptr)
        while (length < capacity - 1 && source[length] != '\0') {
            destination[length] = source[length];
            ++length;
        }
    destination[length] = '\0';
}
