// Hardware faults on Windows: a vectored exception handler that turns a fault
// raised by our own module's code, on a thread inside a FaultTrapScope, into
// a call of that thread's translator, made as if the faulting instruction had
// called it. The C++ exception the translator throws then unwinds through the
// faulting frame and its callers up to the guard. Every other exception (other
// threads, other modules, faults outside a scope, software exceptions such as
// the C++ runtime's own) is left to the handlers after ours, untouched.
//
// Why not throw inside the handler: the system is still dispatching the fault
// there, and the unwinder cannot cross its frames. Why not the compiler's own
// structured-exception blocks: they do not run destructors of the frames in
// between. So the handler only rewrites the thread's registers and lets the
// thread go on in kestuRaiseTrappedFault, with the faulting instruction's
// address (plus one, see below) pushed as its return address.

#include "platform/FaultTrap.h"

#include "platform/OwnModule.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <windows.h>

extern "C" [[noreturn]] __attribute__((used, noinline)) void kestuRaiseTrappedFault();

#if defined(__x86_64__)
// Entered with the pushed return address on top and the stack aligned as the
// faulting code had it, which need not be as a call expects: realign, leave
// the 32-byte home area every x64 call owes its callee, and call on. The frame
// pointer is described in the unwind data, so the system's unwinder finds the
// pushed return address and the faulting stack pointer above it.
extern "C" void kestuFaultTrampoline();
asm(R"(
    .text
    .p2align 4
    .globl kestuFaultTrampoline
    .def kestuFaultTrampoline; .scl 2; .type 32; .endef
    .seh_proc kestuFaultTrampoline
kestuFaultTrampoline:
    pushq %rbp
    .seh_pushreg %rbp
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    .seh_endprologue
    andq $-16, %rsp
    subq $32, %rsp
    call kestuRaiseTrappedFault
    ud2
    .seh_endproc
)");
#elif !defined(__i386__)
#error "the Windows fault trap is written for x86 and x86-64"
#endif

namespace platform {
namespace {

static_assert(sizeof(std::uintptr_t) == sizeof(void*));
#if defined(__i386__)
static_assert(sizeof(CONTEXT) == sizeof(Context32), "the 32-bit context record is copied as it is");
#endif

struct ThreadTrap {
    int depth = 0;
    // Set from the fault until the exception has left a scope: a fault in the
    // unwinder itself must not start a second throw over the first.
    bool raising = false;
    FaultTranslator translator = nullptr;
    ExceptionRecord record{};
    Context context{};
};

// The handler runs for every exception of every thread in the process, also
// on threads that never met our code: it reads the thread's state through a
// system TLS slot, which needs no allocation and no initialisation there.
std::atomic<DWORD> slot{TLS_OUT_OF_INDEXES};

DWORD trapSlot()
{
    DWORD current = slot.load();
    if (current != TLS_OUT_OF_INDEXES)
        return current;
    const DWORD fresh = TlsAlloc();
    if (!slot.compare_exchange_strong(current, fresh)) {
        TlsFree(fresh);
        return current;
    }
    return fresh;
}

ThreadTrap* currentTrap()
{
    const DWORD current = slot.load();
    return current == TLS_OUT_OF_INDEXES ? nullptr : static_cast<ThreadTrap*>(TlsGetValue(current));
}

ThreadTrap* threadTrap()
{
    if (ThreadTrap* trap = currentTrap())
        return trap;
    const DWORD current = trapSlot();
    if (current == TLS_OUT_OF_INDEXES)
        return nullptr;
    auto* trap = new (std::nothrow) ThreadTrap;
    TlsSetValue(current, trap);
    return trap;
}

// Frees a thread's state when the thread ends, and the unloading thread's when
// the module goes. A C++ thread_local with a destructor would do the first,
// but its runtime then pins the module in memory for as long as the thread
// lives, so a host could never unload the plug-in.
void NTAPI releaseThreadTrap(PVOID, DWORD reason, PVOID)
{
    if (reason != DLL_THREAD_DETACH && reason != DLL_PROCESS_DETACH)
        return;
    if (ThreadTrap* trap = currentTrap()) {
        TlsSetValue(slot.load(), nullptr);
        delete trap;
    }
    // Every load of the library would otherwise keep a slot of the process's
    // few for good.
    if (reason == DLL_PROCESS_DETACH) {
        const DWORD last = slot.exchange(TLS_OUT_OF_INDEXES);
        if (last != TLS_OUT_OF_INDEXES)
            TlsFree(last);
    }
}

struct ModuleRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

ModuleRange ownModuleRange()
{
    ModuleRange range;
    const HMODULE module = ownModule();
    if (module == nullptr)
        return range;
    const auto base = reinterpret_cast<std::uintptr_t>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
    range.begin = base;
    range.end = base + nt->OptionalHeader.SizeOfImage;
    return range;
}

ModuleRange moduleRange;

// Faults a thread can be made to throw from. A stack overflow is not among
// them: the thread has only the guard page's few kilobytes left, not enough
// to unwind on, and the system ends the process as it would without us.
bool isHardwareFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case 0xC00002B4: // multiple faults in one SSE instruction
    case 0xC00002B5:
        return true;
    default:
        return false;
    }
}

std::uint32_t mxcsrOf(const CONTEXT& context)
{
#if defined(__i386__)
    // The FXSAVE image: MXCSR at byte 24.
    if ((context.ContextFlags & CONTEXT_EXTENDED_REGISTERS) != CONTEXT_EXTENDED_REGISTERS)
        return 0;
    std::uint32_t mxcsr = 0;
    std::memcpy(&mxcsr, context.ExtendedRegisters + 24, sizeof mxcsr);
    return mxcsr;
#else
    return context.MxCsr;
#endif
}

// A 32-bit thread's SSE fault arrives as "multiple traps", whatever the
// instruction raised: the SSE status tells which unmasked exception it was,
// in the order the processor gives them precedence.
std::uint32_t sseFaultCode(const CONTEXT& context)
{
    const std::uint32_t mxcsr = mxcsrOf(context);
    const std::uint32_t raised = mxcsr & ~(mxcsr >> 7) & 0x3f;
    if (raised & 0x01)
        return faultcode::floatInvalidOperation;
    if (raised & 0x02)
        return faultcode::floatDenormalOperand;
    if (raised & 0x04)
        return faultcode::floatDivideByZero;
    if (raised & 0x08)
        return faultcode::floatOverflow;
    if (raised & 0x10)
        return faultcode::floatUnderflow;
    if (raised & 0x20)
        return faultcode::floatInexactResult;
    return faultcode::floatMultipleTraps;
}

std::uint32_t faultCode(const EXCEPTION_RECORD& system, const CONTEXT& context)
{
    switch (system.ExceptionCode) {
    case EXCEPTION_IN_PAGE_ERROR:
        // A page that could not be read in is, to the user, an invalid access.
        return faultcode::accessViolation;
    case 0xC00002B4:
    case 0xC00002B5:
        return sseFaultCode(context);
    default:
        return system.ExceptionCode;
    }
}

void recordFault(ThreadTrap& trap, const EXCEPTION_RECORD& system, const CONTEXT& context)
{
    ExceptionRecord& record = trap.record;
    record = ExceptionRecord{};
    record.code = faultCode(system, context);
    record.flags = system.ExceptionFlags;
    record.address = reinterpret_cast<std::uintptr_t>(system.ExceptionAddress);
    record.numberParameters = system.NumberParameters < 15 ? system.NumberParameters : 15;
    for (DWORD i = 0; i < record.numberParameters; ++i)
        record.information[i] = system.ExceptionInformation[i];

#if defined(__i386__)
    std::memcpy(&trap.context, &context, sizeof trap.context);
#else
    Context64& out = trap.context;
    out.rax = context.Rax;
    out.rbx = context.Rbx;
    out.rcx = context.Rcx;
    out.rdx = context.Rdx;
    out.rdi = context.Rdi;
    out.rsi = context.Rsi;
    out.rbp = context.Rbp;
    out.rip = context.Rip;
    out.rsp = context.Rsp;
    out.r8 = context.R8;
    out.r9 = context.R9;
    out.r10 = context.R10;
    out.r11 = context.R11;
    out.r12 = context.R12;
    out.r13 = context.R13;
    out.r14 = context.R14;
    out.r15 = context.R15;
    out.eFlags = context.EFlags;
    out.segCs = context.SegCs;
    out.segSs = context.SegSs;
    out.segDs = context.SegDs;
    out.segEs = context.SegEs;
    out.segFs = context.SegFs;
    out.segGs = context.SegGs;
    static_assert(sizeof out.floatSave == sizeof context.FltSave);
    std::memcpy(out.floatSave, &context.FltSave, sizeof out.floatSave);
#endif
}

// All floating-point exceptions masked and their flags cleared, so that the
// unwinder cannot trap again; the guard puts back the thread's own settings.
void quietFloatingPoint(CONTEXT& context)
{
    constexpr DWORD masked = 0x1f80;
    constexpr DWORD flags = 0x3f;
#if defined(__i386__)
    context.FloatSave.ControlWord |= 0x3f;
    context.FloatSave.StatusWord &= 0x7f00;
    if ((context.ContextFlags & CONTEXT_EXTENDED_REGISTERS) == CONTEXT_EXTENDED_REGISTERS) {
        DWORD mxcsr = mxcsrOf(context);
        mxcsr = (mxcsr | masked) & ~flags;
        std::memcpy(context.ExtendedRegisters + 24, &mxcsr, sizeof mxcsr);
    }
#else
    context.MxCsr = (context.MxCsr | masked) & ~flags;
    context.FltSave.MxCsr = context.MxCsr;
    context.FltSave.ControlWord |= 0x3f;
    context.FltSave.StatusWord &= 0x7f00;
#endif
}

// The thread goes on as if the faulting instruction had called the raising
// function. The pushed return address is the faulting one plus one: unwinders
// look up the instruction before a return address, and this way that is the
// faulting instruction itself, inside its own function's tables.
void divertToRaise(CONTEXT& context, std::uintptr_t faultAddress)
{
    const std::uintptr_t returnAddress = faultAddress + 1;
#if defined(__i386__)
    context.Esp -= sizeof(std::uintptr_t);
    *reinterpret_cast<std::uintptr_t*>(context.Esp) = returnAddress;
    context.Eip = reinterpret_cast<DWORD>(&kestuRaiseTrappedFault);
#else
    context.Rsp -= sizeof(std::uintptr_t);
    *reinterpret_cast<std::uintptr_t*>(context.Rsp) = returnAddress;
    context.Rip = reinterpret_cast<DWORD64>(&kestuFaultTrampoline);
#endif
    context.EFlags &= ~DWORD{0x400}; // the direction flag is clear at every call
    quietFloatingPoint(context);
}

LONG CALLBACK onException(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD& system = *pointers->ExceptionRecord;
    const auto address = reinterpret_cast<std::uintptr_t>(system.ExceptionAddress);
    // Cheapest tests first: this runs for every exception in the host.
    if (!isHardwareFault(system.ExceptionCode) || address < moduleRange.begin || address >= moduleRange.end)
        return EXCEPTION_CONTINUE_SEARCH;
    ThreadTrap* trap = currentTrap();
    if (trap == nullptr || trap->depth <= 0 || trap->translator == nullptr || trap->raising)
        return EXCEPTION_CONTINUE_SEARCH;
    trap->raising = true;
    recordFault(*trap, system, *pointers->ContextRecord);
    divertToRaise(*pointers->ContextRecord, address);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Installed by the first scope; removed when the module is unloaded, since a
// handler left behind would point into freed code.
struct HandlerRegistration {
    void* handle = nullptr;
    ~HandlerRegistration()
    {
        if (handle != nullptr)
            RemoveVectoredExceptionHandler(handle);
    }
};

HandlerRegistration registration;

void installHandler()
{
    static const bool installed = [] {
        moduleRange = ownModuleRange();
        // First in the chain: a host's own handler might end the process on
        // a fault we are about to turn into an exception.
        registration.handle = AddVectoredExceptionHandler(1, &onException);
        return true;
    }();
    (void)installed;
}

} // namespace

void setFaultTranslator(FaultTranslator translator)
{
    if (ThreadTrap* trap = threadTrap())
        trap->translator = translator;
}

FaultTrapScope::FaultTrapScope()
{
    installHandler();
    if (ThreadTrap* trap = threadTrap())
        ++trap->depth;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

FaultTrapScope::~FaultTrapScope()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ThreadTrap* trap = currentTrap();
    if (trap != nullptr && trap->depth > 0) {
        --trap->depth;
        trap->raising = false;
    }
}

} // namespace platform

// Called by the system's loader for every thread that ends, in the program
// or library this code is linked into.
extern "C" __attribute__((section(".CRT$XLK"), used))
const PIMAGE_TLS_CALLBACK kestuReleaseThreadTrap = &platform::releaseThreadTrap;

extern "C" void kestuRaiseTrappedFault()
{
    platform::ThreadTrap* trap = platform::currentTrap();
    platform::ExceptionPointers pointers{&trap->record, &trap->context};
    trap->translator(trap->record.code, &pointers);
    std::terminate(); // a translator that returns leaves nowhere to go
}
