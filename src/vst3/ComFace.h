#pragma once

#include "vst3/Vst3Interfaces.h"

#include <atomic>
#include <cstdint>

namespace vst3 {

// One interface of an object as a host holds it: a pointer to the
// interface's method table, then the object that answers it. A host passes
// the face's address back as `self`, so every method finds its object in one
// step, whichever interface it came through.
template <class Vtable, class Owner>
struct ComFace {
    const Vtable* vtable;
    Owner* owner;

    static Owner& of(void* self) { return *static_cast<ComFace*>(self)->owner; }
    void* asInterface() { return this; }
};

// Whether two interface ids are the same. A host's null id names no
// interface at all; it is never compared byte for byte.
inline bool sameIid(const v3_tuid a, const v3_tuid b)
{
    return a != nullptr && b != nullptr && v3_tuid_match(a, b);
}

// A reference count shared by all faces of one object.
class RefCount {
public:
    std::uint32_t add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The new count; the caller deletes the object at 0.
    std::uint32_t release() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<std::uint32_t> count_{1};
};

// Calls a method of an interface the host gave us (`T**`), the way its
// table lays them out after FUnknown's three.
template <class T>
T* methods(T** object)
{
    return v3_cpp_obj(object);
}

template <class T>
std::uint32_t releaseInterface(T** object)
{
    return object != nullptr ? v3_cpp_obj_unref(object) : 0;
}

} // namespace vst3
