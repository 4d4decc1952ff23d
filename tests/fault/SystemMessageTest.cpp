// The platform's system-modal message, with the desktop's dialog programs
// replaced by a script that records how it was started.

#include "FaultTestSupport.h"
#include "platform/SystemMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace faulttest;

namespace {

// Sets (or, with nullptr, unsets) an environment variable for one scope.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name)
    {
        // Copied, because the text getenv points to may change once the variable is set. An empty
        // previous_ makes the destructor unset the variable.
        if (const char* old = std::getenv(name))
            previous_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvironmentVariable() { previous_.empty() ? unsetenv(name_) : setenv(name_, previous_.c_str(), 1); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::string previous_;
};

// Quotes, a variable, backquotes, an ampersand and outer blanks would all come out changed if a
// shell interpreted the text.
const std::string text = std::string(50, ' ') + "\n  It's \"$HOME\" `ls` & more  ";

TEST(SystemMessage, WithoutADesktopOrADialogProgramTheTextGoesToStandardError)
{
    // With this empty folder as the whole PATH, no dialog program can be found.
    TempFolder emptyPath;
    const struct {
        const char* description;
        const char* display;
    } cases[] = {{"no display", nullptr}, {"display but no dialog program", ":97"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EnvironmentVariable display("DISPLAY", c.display);
        EnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
        EnvironmentVariable path("PATH", emptyPath.path().c_str());
        testing::internal::CaptureStderr();
        platform::showSystemMessage("Exception", text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exception\n" + text + "\n");
    }
}

TEST(SystemMessage, TheDialogGetsTheTextLiterallyAndIsWaitedFor)
{
    TempFolder bin;
    const std::string record = bin.file("arguments");
    {
        // The inner block closes the script, so it is completely written before it is started.
        std::ofstream script(bin.file("zenity"));
        // The record is written only after the pause, so it would be missing if the call returned
        // without waiting. A "--" line after each argument shows where it ends, even when the
        // argument contains line breaks.
        script << "#!/bin/sh\nsleep 0.2\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \"$DIALOG_RECORD\"\n";
    }
    std::filesystem::permissions(bin.file("zenity"), std::filesystem::perms::owner_all);
    EnvironmentVariable display("DISPLAY", ":97");
    // The script's folder comes first so that it hides a real zenity; the others supply sleep.
    EnvironmentVariable path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
    EnvironmentVariable recordTo("DIALOG_RECORD", record.c_str());

    platform::showSystemMessage("Exception", text);

    EXPECT_EQ(readFile(record), "--error\n--\n--no-markup\n--\n--no-wrap\n--\n--title=Exception\n--\n--text=" + text
                                    + "\n--\n");
}

} // namespace
