// Opening a web address through xdg-open, replaced by a script that records
// its arguments and then stays, as a handler that runs the browser does.

#include "FakeDialogProgram.h"
#include "platform/WebBrowser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>

namespace {

// With -1 and WNOHANG, waitpid looks at any child without blocking. It fails with ECHILD when the
// process has no child at all. A running child gives 0 and a finished one its pid, so both make
// this false.
bool noChildLeft()
{
    errno = 0;
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// The handler runs detached, so its record appears in its own time.
bool waitFor(const std::string& path)
{
    // A thousand tries 10 ms apart give the handler about ten seconds.
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(WebBrowser, TheHandlerGetsOnlyWebAddressesAndIsNotWaitedFor)
{
    FakeDialogPrograms programs;
    const std::string pidFile = programs.file("handler");
    // The pid goes to a .tmp file that is then renamed, because waitFor checks for existence alone
    // and could otherwise read a half-written file. exec lets sleep take over the shell's pid, so
    // the recorded number stays valid.
    programs.install("xdg-open", "echo $$ > '" + pidFile + ".tmp'; /bin/mv '" + pidFile + ".tmp' '" + pidFile
                                     + "'; exec /bin/sleep 60");

    // These come before the accepted address, and starts() below must hold a single entry.
    for (const char* refused : {"file:///etc/passwd", "-h", "https://", "https://a b", "javascript:alert(1)",
                                "http://x\n", "www.nerovask.com"})
        platform::systemWebBrowser().open(refused);
    platform::systemWebBrowser().open("https://www.nerovask.com/");

    ASSERT_TRUE(waitFor(pidFile));
    pid_t handler = 0;
    std::ifstream(pidFile) >> handler;
    ASSERT_GT(handler, 0);
    EXPECT_EQ(kill(handler, 0), 0) << "the handler is still running";
    EXPECT_TRUE(noChildLeft()) << "the running handler is nobody's zombie-to-be of ours";
    EXPECT_EQ(programs.starts(), (std::vector<std::vector<std::string>>{{"https://www.nerovask.com/"}}));
    kill(handler, SIGKILL);
}

TEST(WebBrowser, AMissingOrFailingHandlerShowsNothing)
{
    FakeDialogPrograms programs;
    testing::internal::CaptureStderr();
    platform::systemWebBrowser().open("https://www.nerovask.com/");
    programs.install("xdg-open", "echo 'no browser' >&2; exit 3");
    platform::systemWebBrowser().open("https://www.nerovask.com/");
    // The record shows that the second handler did start, so the empty capture covers its "no
    // browser" line too.
    EXPECT_TRUE(waitFor(programs.record()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(noChildLeft());
}

} // namespace
