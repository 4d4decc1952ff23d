#pragma once

#include <cstdint>

// Our own stand-ins for the system's description of a hardware fault: the
// exception codes by their Windows values, the record that names the fault and
// the register snapshot taken at it. Every backend fills these same shapes, so
// the fault reporting above reads one format on every OS.
namespace platform {

namespace faultcode {
inline constexpr std::uint32_t datatypeMisalignment = 0x80000002;
inline constexpr std::uint32_t accessViolation = 0xC0000005;
inline constexpr std::uint32_t illegalInstruction = 0xC000001D;
inline constexpr std::uint32_t noncontinuableException = 0xC0000025;
inline constexpr std::uint32_t arrayBoundsExceeded = 0xC000008C;
inline constexpr std::uint32_t floatDenormalOperand = 0xC000008D;
inline constexpr std::uint32_t floatDivideByZero = 0xC000008E;
inline constexpr std::uint32_t floatInexactResult = 0xC000008F;
inline constexpr std::uint32_t floatInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t floatOverflow = 0xC0000091;
inline constexpr std::uint32_t floatStackCheck = 0xC0000092;
inline constexpr std::uint32_t floatUnderflow = 0xC0000093;
inline constexpr std::uint32_t integerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t integerOverflow = 0xC0000095;
inline constexpr std::uint32_t privilegedInstruction = 0xC0000096;
inline constexpr std::uint32_t stackOverflow = 0xC00000FD;
inline constexpr std::uint32_t floatMultipleTraps = 0xC00002B5;
} // namespace faultcode

// Access kinds carried as the first parameter of an access violation.
namespace faultaccess {
inline constexpr std::uintptr_t read = 0;
inline constexpr std::uintptr_t write = 1;
inline constexpr std::uintptr_t execute = 8;
} // namespace faultaccess

// Registers of a 32-bit x86 thread, laid out as the 716-byte context record of
// 32-bit Windows so that build can copy the system's record as it is.
struct Context32 {
    std::uint32_t contextFlags;
    std::uint32_t dr0, dr1, dr2, dr3, dr6, dr7;
    std::uint8_t floatSave[112];
    std::uint32_t segGs, segFs, segEs, segDs;
    std::uint32_t edi, esi, ebx, edx, ecx, eax;
    std::uint32_t ebp, eip, segCs, eFlags, esp, segSs;
    std::uint8_t extendedRegisters[512];
};
static_assert(sizeof(Context32) == 716, "the 32-bit context record is 716 bytes");

// Registers of an x86-64 thread; the FPU/SSE state is the 512-byte FXSAVE image.
struct Context64 {
    std::uint64_t rax, rbx, rcx, rdx;
    std::uint64_t rdi, rsi, rbp, rip, rsp;
    std::uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    std::uint64_t eFlags;
    std::uint16_t segCs, segSs, segDs, segEs, segFs, segGs;
    alignas(16) std::uint8_t floatSave[512];
};

#if defined(__x86_64__) || defined(_M_X64)
using Context = Context64;
#elif defined(__i386__) || defined(_M_IX86)
using Context = Context32;
#else
#error "no register snapshot shape for this processor"
#endif

struct ExceptionRecord {
    std::uint32_t code;
    std::uint32_t flags;
    ExceptionRecord* next;
    std::uintptr_t address; // the faulting instruction
    std::uint32_t numberParameters;
    std::uintptr_t information[15];
};

struct ExceptionPointers {
    ExceptionRecord* record;
    Context* context;
};

} // namespace platform
