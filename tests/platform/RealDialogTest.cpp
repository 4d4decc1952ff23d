// The real zenity and kdialog on a virtual X display (Xvfb), driven by
// xdotool as a user would: the save dialog comes up centred over the
// editor's window, a path is typed, Enter confirms. Skipped where one of
// the programs is missing.

#include "platform/ChildProgramLinux.h"
#include "platform/FileChooser.h"
#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

// An Xvfb server of our own on a free display number.
class VirtualDisplay {
public:
    // Another server starting at the same moment can take the number this
    // one was told; a server that does not answer is replaced.
    explicit VirtualDisplay(const std::string& xvfb)
    {
        for (int attempt = 0; attempt < 5 && name_.empty(); ++attempt) {
            start(xvfb);
            if (!answers()) {
                stop();
                name_.clear();
            }
        }
    }
    ~VirtualDisplay() { stop(); }

    // Ends every client's connection too. Safe from two threads.
    void stop()
    {
        const pid_t server = server_.exchange(0);
        if (server == 0)
            return;
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }

    const std::string& name() const { return name_; }

private:
    void start(const std::string& xvfb)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        const std::string fd = std::to_string(ends[1]);
        const char* argv[] = {xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24",
                              "-nolisten", "tcp", "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        pid_t server = 0;
        if (posix_spawn(&server, xvfb.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ) == 0)
            server_ = server;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        // The number comes with a line feed once the server is ready.
        std::string number;
        char buffer[16];
        for (ssize_t count; server != 0 && number.find('\n') == std::string::npos
                            && (count = read(ends[0], buffer, sizeof buffer)) > 0;)
            number.append(buffer, static_cast<std::size_t>(count));
        close(ends[0]);
        if (number.find('\n') != std::string::npos)
            name_ = ":" + std::to_string(std::atoi(number.c_str()));
    }

    bool answers() const
    {
        for (int attempt = 0; !name_.empty() && attempt < 100; ++attempt) {
            xcb_connection_t* probe = xcb_connect(name_.c_str(), nullptr);
            const bool answered = xcb_connection_has_error(probe) == 0;
            xcb_disconnect(probe);
            if (answered)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::atomic<pid_t> server_{0};
    std::string name_;
};

// A host's plug-in window with the editor's child window inside it.
struct EditorWindows {
    xcb_connection_t* connection = nullptr;
    xcb_window_t topLevel = 0;
    xcb_window_t editor = 0;

    explicit EditorWindows(const std::string& display)
    {
        connection = xcb_connect(display.c_str(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        topLevel = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, topLevel, screen->root, 600, 300, 633, 480, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        editor = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, editor, topLevel, 0, 0, 633, 480, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection, editor);
        xcb_map_window(connection, topLevel);
        xcb_flush(connection);
    }
    ~EditorWindows() { xcb_disconnect(connection); }

    // Where the window's top-left corner and centre are on the screen.
    struct Placement {
        int left = 0, top = 0, centreX = 0, centreY = 0;
    };
    Placement placementOf(xcb_window_t window) const
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> position(
            xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0),
                                            nullptr),
            &std::free);
        if (!size || !position)
            return {};
        return {position->dst_x, position->dst_y, position->dst_x + size->width / 2, position->dst_y + size->height / 2};
    }

    xcb_window_t transientForOf(xcb_window_t window) const
    {
        const auto cookie = xcb_get_property(connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection, cookie, nullptr), &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return 0;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
    }
};

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Saves through the chooser with `program` as the only dialog program it
// can find, a person typing a name without extension into the dialog.
void saveThroughRealDialog(const std::string& program)
{
    const std::string dialogProgram = platform::findProgramOnPath(program);
    const std::string xdotool = platform::findProgramOnPath("xdotool");
    const std::string xvfb = platform::findProgramOnPath("Xvfb");
    if (dialogProgram.empty() || xdotool.empty() || xvfb.empty())
        GTEST_SKIP() << "needs " << program << ", xdotool and Xvfb";

    testsupport::TempFolder home;
    testsupport::TempFolder bin;
    std::filesystem::create_symlink(dialogProgram, bin.file(program));
    ScopedEnvironmentVariable path("PATH", bin.path().c_str());
    ScopedEnvironmentVariable homeVariable("HOME", home.path().c_str());
    ScopedEnvironmentVariable data("XDG_DATA_HOME", home.path().c_str());
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.name().empty());
    ScopedEnvironmentVariable displayVariable("DISPLAY", display.name().c_str());
    EditorWindows windows(display.name());

    platform::FileChooserRequest request;
    request.mode = platform::FileChooserRequest::Mode::save;
    request.filters = {{"fxp", "*.fxp"}};
    request.startLocation = home.path();
    request.defaultName = "Bass 1";
    request.defaultExtension = "fxp";
    request.ownerWindow = windows.editor;
    const std::string typed = home.file("typed");

    xcb_window_t dialogOwner = 0;
    EditorWindows::Placement placement;
    std::thread user([&] {
        const std::string window =
            firstLine(platform::runProgram(xdotool, {"search", "--sync", "--onlyvisible", "--name", "^Save As"}).standardOutput);
        if (!window.empty()) {
            const auto dialog = static_cast<xcb_window_t>(std::strtoul(window.c_str(), nullptr, 10));
            // The chooser places the dialog while it waits for it.
            for (int i = 0; i < 1000 && dialogOwner == 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                dialogOwner = windows.transientForOf(dialog);
            }
            platform::runProgram(xdotool, {"sleep", "0.2"});
            placement = windows.placementOf(dialog);
            // Without --sync: a focus that never comes must not keep us here.
            platform::runProgram(xdotool, {"windowfocus", window});
            platform::runProgram(xdotool, {"sleep", "0.2"});
            platform::runProgram(xdotool, {"key", "--clearmodifiers", "ctrl+a"});
            platform::runProgram(xdotool, {"type", "--delay", "20", typed});
            platform::runProgram(xdotool, {"key", "Return"});
        }
    });
    // Should the typing go astray, the dialog would wait for a person.
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!answered.wait_for(lock, std::chrono::seconds(60), [&] { return done; }))
            display.stop();
    });

    std::string chosen;
    const bool confirmed = platform::systemFileChooser().choose(request, chosen);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    answered.notify_one();
    watchdog.join();
    display.stop(); // a user still waiting for a dialog that never came stops waiting
    user.join();

    EXPECT_TRUE(confirmed);
    EXPECT_EQ(chosen, typed + ".fxp");
    EXPECT_EQ(dialogOwner, windows.topLevel) << "transient for the plug-in window that holds the editor";
    // The editor's window spans 600..1233 and 300..780 on the screen.
    EXPECT_NEAR(placement.centreX, 600 + 633 / 2, 1) << "left " << placement.left;
    EXPECT_NEAR(placement.centreY, 300 + 480 / 2, 1) << "top " << placement.top;
}

TEST(RealDialog, ZenitySavesATypedNameWithTheExtensionCentredOverTheEditorsWindow)
{
    saveThroughRealDialog("zenity");
}

TEST(RealDialog, KdialogSavesATypedNameWithTheExtensionCentredOverTheEditorsWindow)
{
    saveThroughRealDialog("kdialog");
}

} // namespace
