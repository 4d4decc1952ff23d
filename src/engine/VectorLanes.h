#pragma once

#include <cstring>

// Loads and stores of GCC vector types from and to plain arrays of their
// lanes, without alignment or aliasing assumptions.
namespace lanes {

template <typename V, typename T>
[[gnu::always_inline]] inline V load(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V, typename T>
[[gnu::always_inline]] inline void store(T* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace lanes
