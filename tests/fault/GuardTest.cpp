// Real hardware faults inside and outside guarded operations.

#include "FaultTestSupport.h"
#include "fault/Guard.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace faulttest;

namespace {

// What the faulting bodies aim at: a page that allows nothing, and a page of
// a file too short to back it (touching it is a bus error).
struct Targets {
    ProtectedPage page;
    const volatile int* pastEndOfFile = nullptr;
    TempFolder folder;
    Targets()
    {
        const std::string path = folder.file("empty");
        const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        // The file was just created and has no bytes, so the mapping succeeds but its first page
        // has nothing behind it. Reading there raises a bus error, whereas the protected page
        // gives a segmentation fault.
        void* mapped = mmap(nullptr, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), PROT_READ, MAP_SHARED, fd, 0);
        // A mapping outlives the descriptor it was made from.
        close(fd);
        pastEndOfFile = static_cast<const volatile int*>(mapped);
    }
};

// Built on first use and then kept, so a faulting body and the check that follows it see the same
// addresses.
Targets& targets()
{
    static Targets instance;
    return instance;
}

std::string hex(std::uintptr_t value, bool upper)
{
    char text[32];
    // Padded with zeros to 16 digits, so 0x18 becomes 0000000000000018.
    std::snprintf(text, sizeof text, upper ? "%016" PRIXPTR : "%016" PRIxPTR, value);
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // For "  ab " first is 2 and last is 3, which gives two characters from offset 2. Text made
    // only of blanks has no first character and gives an empty string.
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

using GuardTest = FaultReportingTest;

struct FaultCase {
    const char* description;
    void (*body)();
    const char* name;
    const char* accessPart; // nullptr: the address line has no access part
    // A function rather than an address, because the pages do not exist yet when the table is set
    // up; they are made when targets() is first called.
    const volatile void* (*accessed)();
};

// Reads are expected to be logged as " rw ", and the writes as well as the call as " wr ". The
// arithmetic cases and the illegal instruction touch no forbidden address, so they have no access
// part. The float operands are picked to raise just the trap that is unmasked: DBL_MAX times 4 is
// too large for a double, and DBL_MIN times 1e-10 is too small for a normal one.
const FaultCase faultCases[] = {
    {"write to a protected page", [] { writeTo(reinterpret_cast<volatile int*>(targets().page.address() + 0x18)); },
     "Access violation", " wr ", []() -> const volatile void* { return targets().page.address() + 0x18; }},
    {"read from a protected page",
     [] { readFrom(reinterpret_cast<const volatile int*>(targets().page.address() + 0x40)); }, "Access violation",
     " rw ", []() -> const volatile void* { return targets().page.address() + 0x40; }},
    {"call into a page that cannot run", [] { callAt(targets().page.address()); }, "Access violation", " wr ",
     []() -> const volatile void* { return targets().page.address(); }},
    {"read past the end of a mapped file", [] { readFrom(targets().pastEndOfFile); }, "Access violation", " rw ",
     []() -> const volatile void* { return targets().pastEndOfFile; }},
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

TEST_F(GuardTest, EachFaultIsShownAndLoggedAndTheProcessGoesOn)
{
    // The set of enabled traps, compared after each case. A trap left enabled by one float case
    // would let later, unrelated arithmetic fault.
    const int trapsAtEntry = fegetexcept();
    std::size_t expectedEntries = 0;
    for (const FaultCase& c : faultCases) {
        SCOPED_TRACE(c.description);
        // Messages are cleared for each case but the log is not, so the message count is always 1
        // while the entry count grows.
        shownMessages().clear();
        // Set only after the body has returned, which shows separately from the guard's result
        // that the faulting code was abandoned and not resumed.
        bool finished = false;

        const bool completed = fault::guarded("fault test", [&] {
            c.body();
            finished = true;
        });

        EXPECT_FALSE(completed);
        EXPECT_FALSE(finished);
        EXPECT_EQ(fegetexcept(), trapsAtEntry) << "floating-point traps must be masked again";

        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_EQ(shownMessages()[0].caption, "Exception");
        // The title sits in a field of 50 characters starting at offset 51 and is padded with
        // blanks, hence the trimming.
        EXPECT_EQ(trimmed(shownMessages()[0].text.substr(51, 50)), std::string(c.name) + " in fault test");

        const auto log = entries();
        // The count is raised before comparing: 1 after the first case, 10 after the last. The
        // assertion also protects log.back() from an empty log.
        ASSERT_EQ(log.size(), ++expectedEntries) << "one new entry per fault, earlier ones kept";
        const auto& entry = log.back();
        // The nine lines are the asterisks, the title, the address, the "Registers." heading and
        // five lines of registers, at indexes 4 to 8.
        ASSERT_EQ(entry.size(), 9u);
        EXPECT_EQ(entry[1], std::string(c.name) + " in fault test");

        // The faulting instruction is where the registers say the thread was.
        const std::string& address = entry[2];
        ASSERT_EQ(address.rfind("Address: ", 0), 0u);
        // "Address: " takes 9 characters and the digits 16, so an access part can only begin at
        // offset 25, and a line without one is exactly 25 long.
        const std::string faultAddress = address.substr(9, 16);
        std::string rip = entry[5].substr(entry[5].find("RIP: ") + 5, 16);
        // Raised to upper case so that the comparison with the address line depends on the digits
        // and not on their case.
        for (char& ch : rip)
            ch = static_cast<char>(std::toupper(ch));
        EXPECT_EQ(rip, faultAddress);
        if (c.accessPart != nullptr)
            EXPECT_EQ(address.substr(25),
                      c.accessPart + hex(reinterpret_cast<std::uintptr_t>(c.accessed()), false));
        else
            EXPECT_EQ(address.size(), 25u) << address;

        EXPECT_EQ(entry[3], "Registers.");
        const char* registerLineStarts[] = {"RAX: ", "RDI: ", "R8: ", "CS: ", "Flags: "};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(entry[4 + i].rfind(registerLineStarts[i], 0), 0u) << entry[4 + i];
    }
}

// Counts destructor runs in a variable owned by the test, which outlives the unwound frames.
struct Tracker {
    int& destroyed;
    ~Tracker() { ++destroyed; }
};

// The fault comes from a plain store, not from a call or a throw, and local must still be
// destroyed.
__attribute__((noinline)) void faultWithLocal(int& destroyed, volatile int* target)
{
    Tracker local{destroyed};
    *target = 1;
}

// Adds a frame between the fault and the guarded body, so that unwinding has to cross a function
// that did not fault itself.
__attribute__((noinline)) void callThroughFrameWithLocal(int& destroyed, volatile int* target)
{
    Tracker local{destroyed};
    faultWithLocal(destroyed, target);
}

TEST_F(GuardTest, DestructorsOnTheWayOutOfAFaultRun)
{
#if defined(__clang__)
    // Clang takes -fnon-call-exceptions but gives a faulting store no place in
    // its frame's exception tables, so unwinding through a frame with
    // cleanups ends in std::terminate; plug-ins are released built with GCC.
    GTEST_SKIP() << "clang cannot unwind from a fault through frames with cleanups";
#endif
    int destroyed = 0;
    EXPECT_FALSE(fault::guarded("fault test", [&] {
        Tracker inBody{destroyed};
        callThroughFrameWithLocal(destroyed, reinterpret_cast<volatile int*>(targets().page.address()));
    }));
    EXPECT_EQ(destroyed, 3);
}

TEST_F(GuardTest, BodiesWithoutFaultsAreLeftAlone)
{
    int runs = 0;
    EXPECT_TRUE(fault::guarded("fault test", [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    // An ordinary C++ exception passes through the guard to the caller and leaves neither a
    // message nor a log entry.
    EXPECT_THROW(fault::guarded("fault test", [] { throw std::runtime_error("not ours"); }), std::runtime_error);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_TRUE(entries().empty());
}

TEST_F(GuardTest, GuardsNestAndTheInnerOneNamesItsFault)
{
    // Starts as true, so that false afterwards can only come from the inner guard.
    bool innerCompleted = true;
    const bool outerCompleted = fault::guarded("outer", [&] {
        innerCompleted = fault::guarded("inner", [] { writeToNull(); });
        // Reached only if the inner guard has contained its fault. This second fault then belongs
        // to the outer guard, which is why the log shows inner first and outer second.
        divideByZero();
    });
    EXPECT_FALSE(innerCompleted);
    EXPECT_FALSE(outerCompleted);
    const auto log = entries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][1], "Access violation in inner");
    EXPECT_EQ(log[1][1], "Int Divide by Zero in outer");
}

TEST_F(GuardTest, InjectedFaultsAreReportedUnderTheOperationsLabel)
{
    // Static, so that the lambda below can write to it without a capture.
    static const char* injectedInto = nullptr;
    fault::injectFault("kestu::initprocess"); // no hook: nothing happens
    fault::setFaultInjection([](const char* label) {
        injectedInto = label;
        writeTo(reinterpret_cast<volatile int*>(targets().page.address() + 8));
    });

    EXPECT_FALSE(fault::guarded("kestu::initprocess", [] { fault::injectFault("kestu::initprocess"); }));

    EXPECT_STREQ(injectedInto, "kestu::initprocess");
    const auto log = entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1], "Access violation in kestu::initprocess");
    EXPECT_NE(log[0][2].find(" wr " + hex(reinterpret_cast<std::uintptr_t>(targets().page.address() + 8), false)),
              std::string::npos);
}

// Never reached: it only keeps the recursion from looking infinite.
volatile int recursionLimit = 1 << 30;

__attribute__((noinline)) int recurse(int depth)
{
    // Volatile keeps the array on the stack, so each call uses up at least 512 bytes.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == recursionLimit)
        return 0;
    // frame[0] is read after the inner call returns, so the recursion cannot be turned into a loop
    // that needs no more stack.
    return recurse(depth + 1) + frame[0];
}

// Has the signature pthread_create wants; the guard's result goes back through the pointer, not
// through the return value.
void* overflowInsideGuard(void* completed)
{
    *static_cast<bool*>(completed) = fault::guarded("deep", [] { recurse(0); });
    return nullptr;
}

TEST_F(GuardTest, StackOverflowOnAnotherThreadIsReported)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A small stack makes the overflow quick: 256 * 1024 bytes hold fewer than 512 frames of over
    // 512 bytes, far short of recursionLimit.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    bool completed = true;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &overflowInsideGuard, &completed), 0);
    // The thread writes to completed, a local of this test, so it must have ended before that is
    // read or goes out of scope.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    EXPECT_FALSE(completed);
    const auto log = entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1], "Stack Overflow in deep");
    EXPECT_EQ(log[0][2].size(), 25u) << "no access part: " << log[0][2];
}

// Each thread ends before the next starts, so the faults do not overlap. What is checked is that a
// new thread can fault under a guard after another thread already has.
TEST_F(GuardTest, ThreadsFaultIndependently)
{
    bool results[2] = {true, true};
    std::thread first([&] { results[0] = fault::guarded("first", [] { writeToNull(); }); });
    first.join();
    std::thread second([&] { results[1] = fault::guarded("second", [] { divideByZero(); }); });
    second.join();
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
    ASSERT_EQ(entries().size(), 2u);
}

// Without a handler of its own, a fault outside every guard still ends the
// process the way the system ends it.
TEST_F(GuardTest, FaultsOutsideGuardsKeepTheDefaultBehaviour)
{
    // A guard is entered and left before any child is forked, so the children inherit whatever
    // state guarded leaves behind.
    ASSERT_TRUE(fault::guarded("arm", [] {}));
    const struct {
        const char* description;
        void (*fault)();
        int signal;
    } cases[] = {
        {"write to null", [] { writeToNull(); }, SIGSEGV},
        {"integer division by zero", [] { divideByZero(); }, SIGFPE},
        {"illegal instruction", [] { illegalInstruction(); }, SIGILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // The fault runs in a child because it is expected to kill its process. A child that
        // returned from the fault would exit with 0 and fail the WIFSIGNALED check.
        const int status = statusOfChild(c.fault);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
    }
}

} // namespace
