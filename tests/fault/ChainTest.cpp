// A host that installed its own fault handlers before the plug-in ran keeps
// them for every fault outside a guarded operation.

#include "FaultTestSupport.h"
#include "fault/Guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace faulttest;

namespace {

// Each outcome has its own exit code, so the parent can tell from the status alone which handler
// ran and what it saw.
enum HostExit { wrongAddress = 41, segvWithAddress = 42, fpeHandler = 43, sentSegv = 44 };

ProtectedPage* page = nullptr;
void* expectedAddress = nullptr;

void hostSegvHandler(int, siginfo_t* info, void*)
{
    // Codes of 0 or below mark a signal sent by a process, as raise does; a fault raised by the
    // kernel has a positive code and a meaningful si_addr.
    if (info->si_code <= 0)
        _exit(sentSegv);
    // _exit may be called from a signal handler, whereas exit would run destructors and atexit
    // functions there.
    _exit(info->si_addr == expectedAddress ? segvWithAddress : wrongAddress);
}

void hostFpeHandler(int)
{
    _exit(fpeHandler);
}

void installHostHandlers()
{
    struct sigaction segv {};
    segv.sa_sigaction = &hostSegvHandler;
    segv.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &segv, nullptr);
    struct sigaction fpe {};
    // Installed without SA_SIGINFO, so the one-argument form of handler is covered as well.
    fpe.sa_handler = &hostFpeHandler;
    sigaction(SIGFPE, &fpe, nullptr);
}

using ChainTest = FaultReportingTest;

// Were a host handler reached, it would end the whole test process with its exit code.
TEST_F(ChainTest, FaultsInsideAGuardNeverReachTheHost)
{
    EXPECT_FALSE(fault::guarded("guarded", [] { writeTo(reinterpret_cast<volatile int*>(page->address())); }));
    EXPECT_FALSE(fault::guarded("guarded", [] { divideByZero(); }));
    EXPECT_EQ(entries().size(), 2u);
}

void writeToPage()
{
    // The offset of 4 shows that the exact faulting address arrives, not just the start of the
    // page.
    writeTo(reinterpret_cast<volatile int*>(page->address() + 4));
}

TEST_F(ChainTest, EveryOtherFaultReachesTheHostsHandlerUnchanged)
{
    expectedAddress = page->address() + 4;
    const struct {
        const char* description;
        // A plain function pointer: the lambdas capture nothing and reach the page through the
        // global.
        void (*run)();
        int exitCode;
    } cases[] = {
        {"write outside any guard", [] { writeToPage(); }, segvWithAddress},
        {"division outside any guard, plain handler", [] { divideByZero(); }, fpeHandler},
        {"after the guard on a thread that ran one",
         [] {
             std::thread worker([] {
                 fault::guarded("worker", [] {});
                 writeToPage();
             });
             worker.join();
         },
         segvWithAddress},
        {"a sent signal inside a guard is no hardware fault",
         [] { fault::guarded("guarded", [] { raise(SIGSEGV); }); }, sentSegv},
    };
    // A guard has already completed in this process before the first case, so the cases test what
    // a finished guard leaves behind.
    ASSERT_TRUE(fault::guarded("arm", [] {}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const int status = statusOfChild(c.run);
        // The exit code has a meaning only if the child exited; one killed by a signal stops the
        // test here.
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before any guard runs, since the tests are about handlers that were there first.
    installHostHandlers();
    ProtectedPage protectedPage;
    page = &protectedPage;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
