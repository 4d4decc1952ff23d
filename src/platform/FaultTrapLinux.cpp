// Hardware faults on Linux: SIGSEGV, SIGBUS, SIGFPE and SIGILL handlers that
// turn a fault on a thread inside a FaultTrapScope into a call of that thread's
// translator, made as if the faulting instruction itself had called it, so the
// C++ exception it throws unwinds through the faulting frame and its callers.
// Every other fault goes to the handler that was there before ours.

#include "platform/FaultTrap.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if !defined(__x86_64__)
#error "the Linux fault trap is written for x86-64"
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Entered (instead of returning from the signal) with the stack pointer on the
// thread's throw stack, where the handler left two words: the faulting
// instruction's address and the faulting frame's stack pointer. Its unwind
// rules name exactly those as return address and caller's stack pointer, and
// it is marked as a signal frame, so the unwinder looks up the faulting
// instruction itself (not the one before it) in the faulting function's tables.
// Callee-saved registers still hold the faulting frame's values; the ones a
// call clobbers are never live into a landing pad.
extern "C" void kestuFaultTrampoline();
extern "C" [[noreturn]] __attribute__((visibility("hidden"), used)) void kestuRaiseTrappedFault();

asm(R"(
    .text
    .p2align 4
    .globl kestuFaultTrampoline
    .hidden kestuFaultTrampoline
    .type kestuFaultTrampoline, @function
kestuFaultTrampoline:
    .cfi_startproc
    .cfi_signal_frame
    # CFA = *(rsp + 8): DW_CFA_def_cfa_expression { DW_OP_breg7 8; DW_OP_deref }
    .cfi_escape 0x0f, 0x03, 0x77, 0x08, 0x06
    # return address saved at rsp: DW_CFA_expression r16 { DW_OP_breg7 0 }
    .cfi_escape 0x10, 0x10, 0x02, 0x77, 0x00
    call kestuRaiseTrappedFault
    ud2
    .cfi_endproc
    .size kestuFaultTrampoline, .-kestuFaultTrampoline
)");

namespace platform {
namespace {

constexpr int trappedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int trappedCount = sizeof trappedSignals / sizeof trappedSignals[0];

// Both stacks are private to one thread: the alternate signal stack lets a
// stack overflow be handled at all, and the throw stack carries the unwinder
// while the thread's own stack may be exhausted.
constexpr std::size_t altStackSize = 64 * 1024;
constexpr std::size_t throwStackSize = 64 * 1024;

// x86 page-fault error code bits and trap number.
constexpr greg_t pageFaultTrap = 14;
constexpr greg_t errorWrite = 1 << 1;
constexpr greg_t errorInstructionFetch = 1 << 4;

struct ThreadTrap {
    int depth = 0;
    FaultTranslator translator = nullptr;
    bool altStackSwapped = false;
    stack_t previousAltStack{};
    std::uintptr_t stackLow = 0; // lowest usable address of the thread's stack
    std::uintptr_t stackHigh = 0;
    std::uintptr_t throwStackLow = 0;
    std::uintptr_t throwStackTop = 0;
    void* altStack = nullptr;
    void* mapping = nullptr;
    std::size_t mappingSize = 0;
    ExceptionRecord record{};
    Context context{};
};

// Read inside the signal handler, so it must not be allocated lazily there:
// initial-exec TLS lives in the static TLS block of every thread.
[[gnu::tls_model("initial-exec")]] thread_local ThreadTrap* currentTrap = nullptr;

struct sigaction previousActions[trappedCount];
std::atomic<bool> handlersInstalled{false};

std::size_t pageSize()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t roundUp(std::size_t size, std::size_t page)
{
    return (size + page - 1) / page * page;
}

// Layout, low to high: guard page, alternate stack, guard page, throw stack,
// the ThreadTrap itself.
ThreadTrap* createThreadTrap()
{
    const std::size_t page = pageSize();
    const std::size_t trapBytes = roundUp(sizeof(ThreadTrap), page);
    const std::size_t size = page + altStackSize + page + throwStackSize + trapBytes;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    auto* base = static_cast<char*>(mapping);
    mprotect(base, page, PROT_NONE);
    mprotect(base + page + altStackSize, page, PROT_NONE);

    auto* trap = new (base + size - trapBytes) ThreadTrap;
    trap->mapping = mapping;
    trap->mappingSize = size;
    trap->altStack = base + page;
    trap->throwStackLow = reinterpret_cast<std::uintptr_t>(base + page + altStackSize + page);
    trap->throwStackTop = trap->throwStackLow + throwStackSize;

    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* stackAddress = nullptr;
        std::size_t stackSize = 0;
        if (pthread_attr_getstack(&attributes, &stackAddress, &stackSize) == 0) {
            trap->stackLow = reinterpret_cast<std::uintptr_t>(stackAddress);
            trap->stackHigh = trap->stackLow + stackSize;
        }
        pthread_attr_destroy(&attributes);
    }
    return trap;
}

// Set once the thread's ThreadTrapOwner is destroyed. Trivially destructible,
// so it can still be read afterwards: a thread that goes on calling into the
// plug-in after that (the main thread of a process that exits, when a host
// destroys an instance from an exit handler) runs without a trap.
thread_local bool threadTrapGone = false;

// Owns the calling thread's ThreadTrap and unmaps it when the thread ends.
struct ThreadTrapOwner {
    ThreadTrap* trap = nullptr;
    ~ThreadTrapOwner()
    {
        threadTrapGone = true;
        if (trap == nullptr)
            return;
        currentTrap = nullptr;
        void* mapping = trap->mapping;
        const std::size_t size = trap->mappingSize;
        trap->~ThreadTrap();
        munmap(mapping, size);
        trap = nullptr;
    }
};

ThreadTrap* threadTrap()
{
    if (threadTrapGone)
        return nullptr;
    thread_local ThreadTrapOwner owner;
    if (owner.trap == nullptr) {
        owner.trap = createThreadTrap();
        currentTrap = owner.trap;
    }
    return owner.trap;
}

const struct sigaction* previousAction(int signal)
{
    for (int i = 0; i < trappedCount; ++i)
        if (trappedSignals[i] == signal)
            return &previousActions[i];
    return nullptr;
}

// Hands the signal to the handler that was installed before ours, with the
// same arguments. A default or ignored disposition is put back so that the
// system does what it would have done without us.
void passOn(int signal, siginfo_t* info, void* context)
{
    const struct sigaction* previous = previousAction(signal);
    if (previous == nullptr)
        return;
    const bool sentByProcess = info->si_code <= 0;
    if (previous->sa_flags & SA_SIGINFO) {
        if (previous->sa_flags & SA_RESETHAND)
            ::signal(signal, SIG_DFL);
        previous->sa_sigaction(signal, info, context);
        return;
    }
    if (previous->sa_handler == SIG_IGN) {
        // An ignored hardware fault would repeat forever; the kernel ends the
        // process once the instruction faults again.
        if (!sentByProcess)
            sigaction(signal, previous, nullptr);
        return;
    }
    if (previous->sa_handler == SIG_DFL) {
        sigaction(signal, previous, nullptr);
        // A hardware fault repeats when the instruction runs again; a sent
        // signal has to be sent once more (it stays pending until we return).
        if (sentByProcess)
            raise(signal);
        return;
    }
    if (previous->sa_flags & SA_RESETHAND)
        ::signal(signal, SIG_DFL);
    previous->sa_handler(signal);
}

bool isStackOverflow(const ThreadTrap& trap, std::uintptr_t address)
{
    if (trap.stackLow == 0)
        return false;
    // The guard region below the stack, with room for a large frame that
    // stepped past it, and the last page of the stack itself.
    constexpr std::uintptr_t reachBelow = 1024 * 1024;
    const std::uintptr_t page = pageSize();
    return address + reachBelow >= trap.stackLow && address < trap.stackLow + page;
}

bool isDenormalTrap(const ucontext_t& context)
{
    if (context.uc_mcontext.fpregs == nullptr)
        return false;
    const std::uint32_t mxcsr = context.uc_mcontext.fpregs->mxcsr;
    const bool denormal = (mxcsr & 0x02) && !(mxcsr & 0x100);
    const bool underflow = (mxcsr & 0x10) && !(mxcsr & 0x800);
    return denormal && !underflow;
}

std::uint32_t faultCode(int signal, const siginfo_t& info, const ucontext_t& context, const ThreadTrap& trap)
{
    switch (signal) {
    case SIGSEGV:
        return isStackOverflow(trap, reinterpret_cast<std::uintptr_t>(info.si_addr))
                   ? faultcode::stackOverflow
                   : faultcode::accessViolation;
    case SIGBUS:
        return info.si_code == BUS_ADRALN ? faultcode::datatypeMisalignment : faultcode::accessViolation;
    case SIGILL:
        return info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG ? faultcode::privilegedInstruction
                                                                         : faultcode::illegalInstruction;
    case SIGFPE:
        switch (info.si_code) {
        case FPE_INTDIV: return faultcode::integerDivideByZero;
        case FPE_INTOVF: return faultcode::integerOverflow;
        case FPE_FLTDIV: return faultcode::floatDivideByZero;
        case FPE_FLTOVF: return faultcode::floatOverflow;
        // The kernel reports an unmasked denormal operand as underflow.
        case FPE_FLTUND: return isDenormalTrap(context) ? faultcode::floatDenormalOperand : faultcode::floatUnderflow;
        case FPE_FLTRES: return faultcode::floatInexactResult;
        case FPE_FLTINV: return faultcode::floatInvalidOperation;
        case FPE_FLTSUB: return faultcode::arrayBoundsExceeded;
        default: return faultcode::floatMultipleTraps;
        }
    default:
        return faultcode::noncontinuableException;
    }
}

std::uintptr_t accessKind(const ucontext_t& context)
{
    const greg_t* registers = context.uc_mcontext.gregs;
    if (registers[REG_TRAPNO] != pageFaultTrap)
        return faultaccess::read;
    if (registers[REG_ERR] & errorInstructionFetch)
        return faultaccess::execute;
    return registers[REG_ERR] & errorWrite ? faultaccess::write : faultaccess::read;
}

std::uint16_t currentSelector(int which)
{
    std::uint16_t selector = 0;
    switch (which) {
    case 0: asm volatile("mov %%ds, %0" : "=r"(selector)); break;
    case 1: asm volatile("mov %%es, %0" : "=r"(selector)); break;
    default: asm volatile("mov %%ss, %0" : "=r"(selector)); break;
    }
    return selector;
}

void captureContext(Context64& out, const ucontext_t& context)
{
    const greg_t* r = context.uc_mcontext.gregs;
    auto value = [r](int index) { return static_cast<std::uint64_t>(r[index]); };
    out.rax = value(REG_RAX);
    out.rbx = value(REG_RBX);
    out.rcx = value(REG_RCX);
    out.rdx = value(REG_RDX);
    out.rdi = value(REG_RDI);
    out.rsi = value(REG_RSI);
    out.rbp = value(REG_RBP);
    out.rip = value(REG_RIP);
    out.rsp = value(REG_RSP);
    out.r8 = value(REG_R8);
    out.r9 = value(REG_R9);
    out.r10 = value(REG_R10);
    out.r11 = value(REG_R11);
    out.r12 = value(REG_R12);
    out.r13 = value(REG_R13);
    out.r14 = value(REG_R14);
    out.r15 = value(REG_R15);
    out.eFlags = value(REG_EFL);
    // cs, gs, fs and (on newer kernels) ss share one word; ds and es are not
    // saved, but user code never changes them, so the current values are theirs.
    const std::uint64_t selectors = value(REG_CSGSFS);
    out.segCs = static_cast<std::uint16_t>(selectors);
    out.segGs = static_cast<std::uint16_t>(selectors >> 16);
    out.segFs = static_cast<std::uint16_t>(selectors >> 32);
    out.segSs = static_cast<std::uint16_t>(selectors >> 48);
    if (out.segSs == 0)
        out.segSs = currentSelector(2);
    out.segDs = currentSelector(0);
    out.segEs = currentSelector(1);
    if (context.uc_mcontext.fpregs != nullptr)
        std::memcpy(out.floatSave, context.uc_mcontext.fpregs, sizeof out.floatSave);
    else
        std::memset(out.floatSave, 0, sizeof out.floatSave);
}

void recordFault(ThreadTrap& trap, int signal, const siginfo_t& info, const ucontext_t& context)
{
    captureContext(trap.context, context);
    ExceptionRecord& record = trap.record;
    record = ExceptionRecord{};
    record.code = faultCode(signal, info, context, trap);
    record.address = static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
    if (record.code == faultcode::accessViolation || record.code == faultcode::stackOverflow) {
        record.numberParameters = 2;
        record.information[0] = accessKind(context);
        record.information[1] = reinterpret_cast<std::uintptr_t>(info.si_addr);
    }
}

// Leaves the signal so that the thread goes on in kestuFaultTrampoline, on its
// throw stack, with the FPU quiet so the unwinder cannot trap again.
void divertToTrampoline(ThreadTrap& trap, ucontext_t& context)
{
    greg_t* r = context.uc_mcontext.gregs;
    auto resumePc = static_cast<std::uintptr_t>(r[REG_RIP]);
    auto resumeSp = static_cast<std::uintptr_t>(r[REG_RSP]);
    if (trap.record.information[0] == faultaccess::execute && trap.record.information[1] == resumePc) {
        // A call into a page that cannot run: no function holds that address,
        // so unwinding starts at the call, whose return address is on top.
        resumePc = *reinterpret_cast<const std::uintptr_t*>(resumeSp) - 1;
        resumeSp += sizeof(std::uintptr_t);
    }
    auto* top = reinterpret_cast<std::uintptr_t*>(trap.throwStackTop);
    top[-2] = resumePc;
    top[-1] = resumeSp;
    r[REG_RSP] = reinterpret_cast<greg_t>(top - 2);
    r[REG_RIP] = reinterpret_cast<greg_t>(&kestuFaultTrampoline);
    r[REG_EFL] &= ~greg_t{0x400}; // the direction flag is clear at every call

    if (auto* fpu = context.uc_mcontext.fpregs) {
        fpu->mxcsr = (fpu->mxcsr | 0x1f80u) & ~0x3fu;
        fpu->cwd |= 0x3f;
        fpu->swd &= 0x7f00;
    }
}

void onFault(int signal, siginfo_t* info, void* rawContext)
{
    const int savedErrno = errno;
    auto* context = static_cast<ucontext_t*>(rawContext);
    ThreadTrap* trap = currentTrap;
    const auto sp = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
    // Only a hardware fault (not a sent signal) in a guarded region, and not
    // one raised while an earlier fault is still being thrown.
    const bool ours = trap != nullptr && trap->depth > 0 && trap->translator != nullptr && info->si_code > 0
                      && !(sp >= trap->throwStackLow && sp <= trap->throwStackTop);
    if (ours) {
        recordFault(*trap, signal, *info, *context);
        divertToTrampoline(*trap, *context);
    } else {
        passOn(signal, info, rawContext);
    }
    errno = savedErrno;
}

void installHandlers()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = &onFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < trappedCount; ++i) {
            // Read the previous disposition first: a fault on another thread
            // may reach our handler as soon as it is installed.
            sigaction(trappedSignals[i], nullptr, &previousActions[i]);
            sigaction(trappedSignals[i], &action, nullptr);
        }
        handlersInstalled.store(true);
        return true;
    }();
    (void)installed;
}

// The library may be unloaded while the process goes on: put back what we
// replaced, unless someone has replaced us in turn.
struct HandlerRestorer {
    ~HandlerRestorer()
    {
        if (!handlersInstalled.load())
            return;
        for (int i = 0; i < trappedCount; ++i) {
            struct sigaction current {};
            if (sigaction(trappedSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO)
                && current.sa_sigaction == &onFault)
                sigaction(trappedSignals[i], &previousActions[i], nullptr);
        }
    }
} handlerRestorer;

} // namespace

void setFaultTranslator(FaultTranslator translator)
{
    if (ThreadTrap* trap = threadTrap())
        trap->translator = translator;
}

FaultTrapScope::FaultTrapScope()
{
    installHandlers();
    ThreadTrap* trap = threadTrap();
    if (trap == nullptr)
        return;
    if (trap->depth == 0) {
        stack_t ours{};
        ours.ss_sp = trap->altStack;
        ours.ss_size = altStackSize;
        trap->altStackSwapped = sigaltstack(&ours, &trap->previousAltStack) == 0;
    }
    ++trap->depth;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

FaultTrapScope::~FaultTrapScope()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ThreadTrap* trap = currentTrap;
    if (trap == nullptr || trap->depth == 0)
        return;
    if (--trap->depth == 0 && trap->altStackSwapped) {
        stack_t previous = trap->previousAltStack;
        previous.ss_flags &= SS_DISABLE;
        sigaltstack(&previous, nullptr);
        trap->altStackSwapped = false;
    }
}

} // namespace platform

extern "C" void kestuRaiseTrappedFault()
{
    platform::ThreadTrap* trap = platform::currentTrap;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer clears the poison of unwound frames only on a stack it
    // knows as the thread's: clear it on the throw stack (left from an earlier
    // fault) and on the thread's own stack from the faulting frame up.
    __asan_unpoison_memory_region(reinterpret_cast<void*>(trap->throwStackLow), trap->throwStackTop - trap->throwStackLow);
    const auto faultSp = reinterpret_cast<const std::uintptr_t*>(trap->throwStackTop)[-1];
    if (trap->stackHigh > faultSp)
        __asan_unpoison_memory_region(reinterpret_cast<void*>(faultSp), trap->stackHigh - faultSp);
#endif
    platform::ExceptionPointers pointers{&trap->record, &trap->context};
    trap->translator(trap->record.code, &pointers);
    std::terminate(); // a translator that returns leaves nowhere to go
}
