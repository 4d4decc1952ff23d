#pragma once

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>
#define KESTU_HAS_MXCSR 1
#endif

// While one lives, the calling thread's SSE unit flushes denormal results to
// zero and reads denormal operands as zero, so decaying recursions (filter,
// envelopes) never slow down on denormal numbers and need no offset that would
// be heard. The host's own mode is put back on destruction: the thread is the
// host's.
class DenormalsFlushed {
public:
#ifdef KESTU_HAS_MXCSR
    // Writing the control register is slow next to a small block, so a host
    // that flushes already (many do) is left alone.
    DenormalsFlushed() : saved(_mm_getcsr())
    {
        if (const unsigned flushing = saved | kFlushToZero | kDenormalsAreZero; flushing != saved)
            _mm_setcsr(flushing);
    }
    ~DenormalsFlushed()
    {
        if ((saved & (kFlushToZero | kDenormalsAreZero)) != (kFlushToZero | kDenormalsAreZero))
            _mm_setcsr(saved);
    }
#else
    DenormalsFlushed() = default;
#endif

    DenormalsFlushed(const DenormalsFlushed&) = delete;
    DenormalsFlushed& operator=(const DenormalsFlushed&) = delete;

private:
#ifdef KESTU_HAS_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved;
#endif
};
