// Real hardware faults inside and outside guarded operations, caught by the
// vectored exception handler of the Windows fault trap.

#include "FaultTestSupport.h"
#include "fault/Guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <thread>
#include <windows.h>
#include <xmmintrin.h>

using namespace faulttest;

namespace {

#if defined(__x86_64__)
// Provokes hardware faults on purpose and checks that a guarded operation then ends with false
// while the process carries on. A table supplies the faults with the texts they must produce, and
// one loop runs each through fault::guarded() and compares the message and the new log entry. The
// other tests cover unwinding, nested guards, threads and a handler of the host's own. Log entries
// are counted from zero, so a test relies on starting with an empty log. Handler order matters
// too: the first guard installs the trap, so it must run before the host's handler is added.
constexpr int pointerDigits = 16;
// Five characters long on both platforms, which the code that cuts out the register value relies
// on.
constexpr const char* instructionPointer = "RIP: ";
// The starts of the register lines in the order they are logged. The size of this list also sets
// the expected length of an entry, so a register line added to the log needs an entry here.
const std::vector<std::string> registerLineStarts = {"RAX: ", "RDI: ", "R8: ", "CS: ", "Flags: "};
#else
constexpr int pointerDigits = 8;
constexpr const char* instructionPointer = "EIP: ";
const std::vector<std::string> registerLineStarts = {"EAX: ", "EDI: ", "CS: ", "Flags: "};
#endif

// Created on first use and shared from then on. Being a function, it can be reached from the
// table's lambdas, which may capture nothing because they become plain function pointers.
ProtectedPage& page()
{
    static ProtectedPage instance;
    return instance;
}

// Pads with zeros to the pointer's width, which the * in the format takes from the argument list:
// 0x18 becomes 0000000000000018 on 64-bit.
std::string hex(std::uintptr_t value, bool upper)
{
    char text[32];
    std::snprintf(text, sizeof text, upper ? "%0*" PRIXPTR : "%0*" PRIxPTR, pointerDigits, value);
    return text;
}

// Strips spaces only. Text that is empty or all spaces has no first character to find and gives an
// empty string.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Bits 7 to 12 of MXCSR are the masks of the six floating-point exceptions; a set bit keeps that
// exception from trapping. The status flags in the low bits are left out, since ordinary
// arithmetic changes them.
unsigned floatMasks()
{
    return _mm_getcsr() & 0x1f80u;
}

using FaultTrapTest = FaultReportingTest;

// One fault and what it must leave in the message and the log. accessed is called only when
// accessPart is set, so the two are either both given or both null.
struct FaultCase {
    const char* description;
    void (*body)();
    const char* name;
    const char* accessPart; // nullptr: the address line has no access part
    std::uintptr_t (*accessed)();
};

// The offsets 0x18 and 0x40 make the logged address differ from the start of the page, so a report
// of the page alone would fail. DBL_MAX times 4 is above the range of a double, and DBL_MIN times
// 1e-10 is below its smallest normal value.
const FaultCase faultCases[] = {
    {"write to a protected page", [] { writeTo(reinterpret_cast<volatile int*>(page().address() + 0x18)); },
     "Access violation", " wr ", [] { return reinterpret_cast<std::uintptr_t>(page().address() + 0x18); }},
    {"read from a protected page", [] { readFrom(reinterpret_cast<const volatile int*>(page().address() + 0x40)); },
     "Access violation", " rw ", [] { return reinterpret_cast<std::uintptr_t>(page().address() + 0x40); }},
    {"write through a null pointer", [] { writeToNull(); }, "Access violation", " wr ",
     []() -> std::uintptr_t { return 0; }},
    {"integer division by zero", [] { divide(7, 0); }, "Int Divide by Zero", nullptr, nullptr},
    {"float division by zero, trap unmasked", [] { divideUnmasked(FE_DIVBYZERO, 1.0, 0.0); }, "Divide by Zero",
     nullptr, nullptr},
    {"float overflow, trap unmasked", [] { multiplyUnmasked(FE_OVERFLOW, DBL_MAX, 4.0); }, "Overflow", nullptr,
     nullptr},
    {"float underflow, trap unmasked", [] { multiplyUnmasked(FE_UNDERFLOW, DBL_MIN, 1e-10); }, "Underflow", nullptr,
     nullptr},
    {"zero divided by zero, trap unmasked", [] { divideUnmasked(FE_INVALID, 0.0, 0.0); }, "Invalid Operation",
     nullptr, nullptr},
    {"illegal instruction", [] { illegalInstruction(); }, "Illegal Instruction", nullptr, nullptr},
};

TEST_F(FaultTrapTest, EachFaultIsShownAndLoggedAndTheProcessGoesOn)
{
    // Some cases unmask a trap and are then left in the middle by the fault, so the masks are
    // compared with this value after each one.
    const unsigned masksAtEntry = floatMasks();
    std::size_t expectedEntries = 0;
    for (const FaultCase& c : faultCases) {
        SCOPED_TRACE(c.description);
        // Messages are cleared for each case, but the log keeps growing. That is why one message
        // is expected below and a rising number of entries.
        shownMessages().clear();
        bool finished = false;

        const bool completed = fault::guarded("fault test", [&] {
            c.body();
            finished = true;
        });

        EXPECT_FALSE(completed);
        EXPECT_FALSE(finished);
        EXPECT_EQ(floatMasks(), masksAtEntry) << "floating-point traps must be masked again";

        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].caption, "Exception");
        // The title sits in a column of 50 characters starting at offset 51, filled up with spaces
        // that are trimmed before comparing. A text shorter than 51 characters makes substr throw.
        EXPECT_EQ(trimmed(shownMessages()[0].text.substr(51, 50)), std::string(c.name) + " in fault test");

        const auto log = entries();
        ASSERT_EQ(log.size(), ++expectedEntries) << "one new entry per fault, earlier ones kept";
        const auto& entry = log.back();
        // Four fixed lines come before the remaining register lines are counted: with five
        // register lines an entry has 9 lines, with four it has 8.
        ASSERT_EQ(entry.size(), 4 + registerLineStarts.size());
        EXPECT_EQ(entry[1], std::string(c.name) + " in fault test");

        // The faulting instruction is where the registers say the thread was.
        const std::string& address = entry[2];
        ASSERT_EQ(address.rfind("Address: ", 0), 0u);
        // "Address: " is nine characters long, so the digits start at offset 9.
        const std::string faultAddress = address.substr(9, pointerDigits);
        // The instruction pointer is not at the start of its line: entry[5] begins with RDI or
        // EDI, so the label has to be searched for.
        const auto ipAt = entry[5].find(instructionPointer);
        ASSERT_NE(ipAt, std::string::npos) << entry[5];
        std::string ip = entry[5].substr(ipAt + 5, pointerDigits);
        // The address line has its digits in upper case, so the register's value is raised to
        // match before the two are compared.
        for (char& ch : ip)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(ip, faultAddress);
        if (c.accessPart != nullptr)
            EXPECT_EQ(address.substr(9 + pointerDigits), c.accessPart + hex(c.accessed(), false));
        else
            EXPECT_EQ(address.size(), std::size_t(9 + pointerDigits)) << address;

        EXPECT_EQ(entry[3], "Registers.");
        for (std::size_t i = 0; i < registerLineStarts.size(); ++i)
            EXPECT_EQ(entry[4 + i].rfind(registerLineStarts[i], 0), 0u) << entry[4 + i];
    }
}

// Counts destructor runs in a variable of the caller, which must outlive the tracker.
struct Tracker {
    int& destroyed;
    ~Tracker() { ++destroyed; }
};

// Kept out of line so that this function and its caller each have a real frame, with a local of
// its own, for the fault to unwind through.
__attribute__((noinline)) void faultWithLocal(int& destroyed, volatile int* target)
{
    Tracker local{destroyed};
    *target = 1;
}

__attribute__((noinline)) void callThroughFrameWithLocal(int& destroyed, volatile int* target)
{
    Tracker local{destroyed};
    faultWithLocal(destroyed, target);
}

TEST_F(FaultTrapTest, DestructorsOnTheWayOutOfAFaultRunAndGuardsNest)
{
    int destroyed = 0;
    bool outerFinished = false;
    const bool outer = fault::guarded("outer", [&] {
        const bool inner = fault::guarded("inner", [&] {
            callThroughFrameWithLocal(destroyed, reinterpret_cast<volatile int*>(page().address()));
        });
        EXPECT_FALSE(inner);
        outerFinished = true;
    });
    EXPECT_TRUE(outer);
    EXPECT_TRUE(outerFinished);
    // One for each of the two frames between the fault and the inner guard. That guard stops the
    // fault, so the outer operation finishes normally and only one entry is logged.
    EXPECT_EQ(destroyed, 2);
    const auto log = entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1], "Access violation in inner");
}

TEST_F(FaultTrapTest, FaultsOnOtherThreadsAreTheirOwn)
{
    // Starts as true, so the false checked below can only come from the worker's guard.
    std::atomic<bool> completed{true};
    std::thread worker([&] { completed = fault::guarded("worker", [] { divide(1, 0); }); });
    worker.join();
    EXPECT_FALSE(completed.load());
    const auto log = entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1], "Int Divide by Zero in worker");
    // The main thread's trap is untouched by the worker's fault.
    EXPECT_TRUE(fault::guarded("main", [] {}));
}

// A host's own handler, installed after ours: it makes the sentinel page
// writable, so the faulting write is repeated and succeeds.
struct HostHandler {
    // Static because a vectored handler gets no user pointer, and atomic because it runs on
    // whichever thread faulted.
    static inline std::atomic<int> calls{0};
    static inline char* sentinel = nullptr;

    static LONG CALLBACK handle(EXCEPTION_POINTERS* pointers)
    {
        const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
        // An access violation's second parameter is the address touched. Only the exact start of
        // the sentinel page is claimed; other exceptions are passed on to the next handler.
        if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2 ||
            reinterpret_cast<char*>(record.ExceptionInformation[1]) != sentinel)
            return EXCEPTION_CONTINUE_SEARCH;
        ++calls;
        DWORD previous = 0;
        // The page stays writable afterwards, so the test has to protect it again before the next
        // fault. Without this change the repeated write would fault again without end.
        VirtualProtect(sentinel, 4096, PAGE_READWRITE, &previous);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
};

TEST_F(FaultTrapTest, FaultsOutsideGuardsReachTheHostsHandlerUntouched)
{
    char* sentinel = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
    ASSERT_NE(sentinel, nullptr);
    HostHandler::sentinel = sentinel;
    HostHandler::calls = 0;
    // The guards' handler is installed by the first guard, before the host's.
    fault::guarded("install", [] {});
    // The zero puts this handler at the end of the chain, so the guards' handler sees each fault
    // first and has to pass on those that are not its own.
    void* host = AddVectoredExceptionHandler(0, &HostHandler::handle);
    auto protect = [&] {
        DWORD previous = 0;
        VirtualProtect(sentinel, 4096, PAGE_NOACCESS, &previous);
    };

    writeTo(reinterpret_cast<volatile int*>(sentinel));
    EXPECT_EQ(HostHandler::calls.load(), 1) << "a fault outside every guard";

    // Another thread inside a guard does not claim this thread's fault.
    protect();
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::thread guardedThread([&] {
        fault::guarded("waiting", [&] {
            inside = true;
            while (!release)
                Sleep(1);
        });
    });
    // The write must not happen before the other thread is really inside its guard, or the test
    // would show nothing. That thread stays there until release is set after the write.
    while (!inside)
        Sleep(1);
    writeTo(reinterpret_cast<volatile int*>(sentinel));
    release = true;
    guardedThread.join();
    EXPECT_EQ(HostHandler::calls.load(), 2) << "a fault on a thread outside its guard";

    // Inside a guard the fault is ours and never reaches the host.
    protect();
    EXPECT_FALSE(fault::guarded("guarded", [&] { writeTo(reinterpret_cast<volatile int*>(sentinel)); }));
    EXPECT_EQ(HostHandler::calls.load(), 2);
    EXPECT_EQ(shownMessages().size(), 1u);

    // The handler goes before the page it refers to. MEM_RELEASE frees the whole reservation and
    // requires a size of zero.
    RemoveVectoredExceptionHandler(host);
    VirtualFree(sentinel, 0, MEM_RELEASE);
}

TEST_F(FaultTrapTest, TheSystemMessageBoxIsShownWithoutATestSink)
{
    // Without a desktop wine's message box returns at once; with one it would
    // wait for a person, which a test must not.
    if (std::getenv("DISPLAY") != nullptr)
        GTEST_SKIP() << "a display is present: the box would wait to be closed";
    fault::setMessageSink(nullptr);
    EXPECT_FALSE(fault::guarded("real message", [] { writeToNull(); }));
    const auto log = entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1], "Access violation in real message");
}

} // namespace
