/*
 * Raises real hardware faults on demand and collects what the fault handling says about them. The
 * fixture sends messages to a process-wide list and the crash log to a temporary folder before a
 * test, and withdraws both afterwards. A fault raised under a guard is then judged by that list
 * and by the log, which is split into entries at its asterisk lines. Where fork exists, a fault
 * that should end the process runs in a child, and the wait status tells how it died.
 */
#include "FaultTestSupport.h"

#include "fault/Guard.h"

#include <cfenv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include <windows.h>
#include <xmmintrin.h>
#else
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace faulttest {

std::vector<std::vector<std::string>> logEntries(const std::string& logText)
{
    std::vector<std::vector<std::string>> entries;
    std::istringstream in(logText);
    std::string line;
    while (std::getline(in, line)) {
        // The asterisk line opens an entry and then also passes the next test, so it becomes
        // element 0 and the following line element 1. Lines ahead of the first such line belong to
        // no entry and are dropped.
        if (line == std::string(80, '*'))
            entries.emplace_back();
        if (!entries.empty() && !line.empty())
            entries.back().push_back(line);
    }
    return entries;
}

std::vector<ShownMessage>& shownMessages()
{
    static std::vector<ShownMessage> messages;
    return messages;
}

void recordMessage(const char* caption, const std::string& text)
{
    shownMessages().push_back({caption, text});
}

void FaultReportingTest::SetUp()
{
    shownMessages().clear();
    fault::setMessageSink(&recordMessage);
    fault::setCrashLogFolder(logFolder.path().c_str());
}

void FaultReportingTest::TearDown()
{
    // The log folder is withdrawn while it still exists, because logFolder is destroyed only after
    // TearDown.
    fault::setFaultInjection(nullptr);
    fault::setCrashLogFolder(nullptr);
    fault::setMessageSink(nullptr);
}

std::vector<std::vector<std::string>> FaultReportingTest::entries() const
{
    return logEntries(readFile(logFolder.file("kestu.log")));
}

namespace {

// Lets the floating-point exception trap (FE_... bits) raise a fault.
void unmask(int trap)
{
#ifdef _WIN32
    // All our float arithmetic is SSE; its masks sit 7 bits above the flags,
    // which have the FE_ values.
    _mm_setcsr(_mm_getcsr() & ~(static_cast<unsigned>(trap & FE_ALL_EXCEPT) << 7));
#else
    feenableexcept(trap);
#endif
}

} // namespace

#ifndef _WIN32
int statusOfChild(void (*run)())
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        run();
        // _exit skips the exit handlers and stream buffers inherited from the parent, which would
        // otherwise run or be written twice.
        _exit(0);
    }
    // Stays -1 when fork fails.
    int status = -1;
    if (child > 0)
        waitpid(child, &status, 0);
    return status;
}
#endif

__attribute__((noinline)) void writeTo(volatile int* address)
{
    *address = 1;
}

__attribute__((noinline)) int readFrom(const volatile int* address)
{
    return *address;
}

__attribute__((noinline)) void callAt(void* code)
{
    reinterpret_cast<void (*)()>(code)();
}

__attribute__((noinline)) int divide(int dividend, int divisor)
{
    // Volatile operands keep the compiler from working out or dropping the division, so it really
    // executes.
    volatile int a = dividend;
    volatile int b = divisor;
    return a / b;
}

__attribute__((noinline)) double divideUnmasked(int trap, double dividend, double divisor)
{
    // Nothing here masks the trap again if the division does not fault.
    unmask(trap);
    volatile double a = dividend;
    volatile double b = divisor;
    volatile double result = a / b;
    return result;
}

__attribute__((noinline)) double multiplyUnmasked(int trap, double left, double right)
{
    unmask(trap);
    volatile double a = left;
    volatile double b = right;
    volatile double result = a * b;
    return result;
}

__attribute__((noinline)) void illegalInstruction()
{
    __builtin_trap();
}

void writeToNull()
{
    writeTo(nullptr);
}

int divideByZero()
{
    return divide(1, 0);
}

#ifdef _WIN32
ProtectedPage::ProtectedPage()
    : address_(static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS)))
{
    if (address_ == nullptr)
        std::abort();
}

ProtectedPage::~ProtectedPage()
{
    VirtualFree(address_, 0, MEM_RELEASE);
}
#else
ProtectedPage::ProtectedPage()
    : address_(static_cast<char*>(mmap(nullptr, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE,
                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
{
    // mmap reports failure with MAP_FAILED, not with null.
    if (address_ == MAP_FAILED)
        std::abort();
}

ProtectedPage::~ProtectedPage()
{
    munmap(address_, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
}

#endif

} // namespace faulttest
