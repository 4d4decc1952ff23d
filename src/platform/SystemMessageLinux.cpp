#include "platform/SystemMessage.h"

#include "platform/ChildProgramLinux.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

bool desktopPresent()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Runs the dialog program `name` from PATH and waits until it is closed.
// False when it could not be started at all.
bool runDialog(const char* name, const std::vector<std::string>& arguments)
{
    const std::string program = findProgramOnPath(name);
    return !program.empty() && runProgram(program, arguments).started;
}

bool showDialog(const char* caption, const std::string& text)
{
    const std::string title = std::string("--title=") + caption;
    return runDialog("zenity", {"--error", "--no-markup", "--no-wrap", title, "--text=" + text})
        || runDialog("kdialog", {"--title", caption, "--error", text})
        || runDialog("xmessage", {"-center", "-title", caption, text});
}

} // namespace

void showSystemMessage(const char* caption, const std::string& text)
{
    if (desktopPresent() && showDialog(caption, text))
        return;
    std::fprintf(stderr, "%s\n%s\n", caption, text.c_str());
    std::fflush(stderr);
}

} // namespace platform
