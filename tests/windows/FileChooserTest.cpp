// The system's file dialogs as a user meets them: opened over the editor's
// window, confirmed or cancelled. Needs a display (scripts/test-windows.sh
// runs it under Xvfb); a watcher thread plays the user, pressing the
// dialog's buttons as soon as it appears.

#include "platform/FileChooser.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>
#include <windows.h>

namespace {

using testsupport::TempFolder;

// Opens the system's file dialogs for real and checks the path that comes back, while a second
// thread presses their buttons. choose() blocks the test's thread until the dialog closes, so the
// User must be started first; it polls for the dialog's window, then posts button clicks to it.
// Leaving the block that holds the User joins its thread, and only then are the results compared.
// The owner window is shared by the suite, while each test has its own temporary folder.
struct DialogSearch {
    HWND skip;
    HWND found = nullptr;
};

// Called by EnumWindows for one top-level window at a time; returning FALSE ends the search at the
// first match.
BOOL CALLBACK visitWindow(HWND window, LPARAM parameter)
{
    auto& search = *reinterpret_cast<DialogSearch*>(parameter);
    char className[64] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    GetClassNameA(window, className, sizeof className);
    // #32770 is the system's class for dialogs. The process check leaves out dialogs of other
    // programs, and the visibility check those that exist but are not on the screen yet.
    if (process == GetCurrentProcessId() && window != search.skip && std::string(className) == "#32770" &&
        IsWindowVisible(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// A top-level window of this process with the dialog class, other than skip.
HWND findDialog(HWND skip)
{
    DialogSearch search{skip};
    // EnumWindows returns only after the last visit, so passing the address of a local is fine. It
    // also returns FALSE when the visitor stops early, so the result is read from search instead.
    EnumWindows(&visitWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Looks up to 1000 times, 10 ms apart, so it gives up with null after about ten seconds.
HWND waitForDialog(HWND skip = nullptr)
{
    for (int i = 0; i < 1000; ++i) {
        if (HWND dialog = findDialog(skip))
            return dialog;
        Sleep(10);
    }
    return nullptr;
}

// Plays the user on another thread while the dialog runs on this one.
class User {
public:
    // The thread starts here, before the caller opens the dialog. The destructor waits for it, so
    // whatever the actions wrote can be read once the User is gone.
    explicit User(std::function<void()> actions) : thread(std::move(actions)) {}
    ~User() { thread.join(); }

private:
    std::thread thread;
};

void press(HWND dialog, int button)
{
    // Posted rather than sent: OK may open a further question inside the dialog, and a sent
    // message would hold this thread until that was answered.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

class FileChooserTest : public ::testing::Test {
protected:
    // The editor's window stands in as owner: 632 x 479 at (200, 150), one
    // for the suite (wine is slow to take top-level windows down).
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY") != nullptr)
            owner = CreateWindowExA(0, "STATIC", "editor", WS_POPUP | WS_VISIBLE, 200, 150, 632, 479, nullptr,
                                    nullptr, nullptr, nullptr);
    }
    static void TearDownTestSuite()
    {
        if (owner != nullptr)
            DestroyWindow(owner);
        owner = nullptr;
    }
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "the dialogs need a display";
        ASSERT_NE(owner, nullptr);
    }

    // Fills in what the tests have in common: one filter made from the extension ("fxp" gives
    // "*.fxp"), the test's own folder to start in, and the shared owner window.
    platform::FileChooserRequest request(platform::FileChooserRequest::Mode mode, const char* extension)
    {
        platform::FileChooserRequest r;
        r.mode = mode;
        r.filters = {{extension, std::string("*.") + extension}};
        r.defaultExtension = extension;
        r.startLocation = folder.path();
        r.ownerWindow = reinterpret_cast<std::uintptr_t>(owner);
        return r;
    }

    static inline HWND owner = nullptr;
    TempFolder folder;
};

TEST_F(FileChooserTest, SavingOffersTheNameAddsTheExtensionAndIsCentredOverTheOwner)
{
    auto r = request(platform::FileChooserRequest::Mode::save, "fxp");
    r.defaultName = "Bass 1";
    RECT dialogRect{};
    std::string chosen;
    bool confirmed = false;
    {
        User user([&] {
            HWND dialog = waitForDialog();
            ASSERT_NE(dialog, nullptr);
            // Taken before the button is pressed, because the window is gone once the dialog
            // closes.
            GetWindowRect(dialog, &dialogRect);
            press(dialog, IDOK);
        });
        confirmed = platform::systemFileChooser().choose(r, chosen);
    }
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(chosen, folder.path() + "\\Bass 1.fxp");

    const int width = dialogRect.right - dialogRect.left;
    const int height = dialogRect.bottom - dialogRect.top;
    EXPECT_GT(width, 0);
    // Both halves are whole-number divisions. The owner's centre is at 200 + 316 = 516 across and
    // 150 + 239 = 389 down, so a dialog 500 wide would start at 266.
    EXPECT_EQ(dialogRect.left, 200 + 632 / 2 - width / 2);
    EXPECT_EQ(dialogRect.top, 150 + 479 / 2 - height / 2);
}

TEST_F(FileChooserTest, AnExistingFileIsReplacedOnlyAfterTheUserAgrees)
{
    // The stream closes at the end of the statement, so the file exists before the dialog opens.
    // The offered name is just "Lead", so the question can only appear if the extension is added
    // before the check.
    std::ofstream(folder.file("Lead.fxb")) << "old";
    auto r = request(platform::FileChooserRequest::Mode::save, "fxb");
    r.defaultName = "Lead";
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "agreed" : "declined");
        std::string chosen;
        bool confirmed = false;
        {
            User user([&] {
                HWND dialog = waitForDialog();
                ASSERT_NE(dialog, nullptr);
                press(dialog, IDOK);
                // The save dialog is still open and has the same window class, so it is skipped to
                // find the question above it.
                HWND question = waitForDialog(dialog);
                ASSERT_NE(question, nullptr) << "no overwrite question";
                press(question, answer);
                if (answer == IDNO) {
                    // Back in the dialog, the user gives up.
                    Sleep(100);
                    press(dialog, IDCANCEL);
                }
            });
            confirmed = platform::systemFileChooser().choose(r, chosen);
        }
        EXPECT_EQ(confirmed, answer == IDYES);
        EXPECT_EQ(chosen, answer == IDYES ? folder.path() + "\\Lead.fxb" : std::string());
    }
}

TEST_F(FileChooserTest, CancellingOpenGivesNoPath)
{
    auto r = request(platform::FileChooserRequest::Mode::open, "ccm");
    // Both results start with the opposite of what is expected, so the checks show that cancelling
    // returns false and empties the path.
    std::string chosen = "left over";
    bool confirmed = true;
    {
        User user([&] {
            HWND dialog = waitForDialog();
            ASSERT_NE(dialog, nullptr);
            press(dialog, IDCANCEL);
        });
        confirmed = platform::systemFileChooser().choose(r, chosen);
    }
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(chosen, "");
}

} // namespace
