// The file menu's save dialog on a real X server: the desktop's zenity
// comes up centred over the editor, inside a host's plug-in window, while
// the host's user-interface thread waits in it; a typed name is saved as a
// program file, and the editor's picture is back once the dialog is gone.

// GoogleTest and the kit's names before any X header (see EmbeddingHost.h).
#include <gtest/gtest.h>

#include "support/AttachedEditor.h"
#include "editor/ControlLayout.h"
#include "editor/Editor.h"
#include "kit/MenuPopup.h"
#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/XvfbServer.h"
#include "platform/ChildProgramLinux.h"
#include "vst2/kestu.h"
#include "support/EnvironmentVariable.h"
#include "support/FakeHost.h"
#include "support/TempFolder.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

using kit::testing::EmbeddingHost;
using kit::testing::XvfbServer;

const kit::PixelRect wholeEditor{0, 0, layout::backgroundWidth, layout::backgroundHeight};

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// A person at the desktop, through xdotool: waits for the dialog, notes
// where it is, types a path and presses Enter. Should the dialog not close,
// its program is ended so that the waiting editor gets its answer.
class DialogUser {
public:
    DialogUser(std::string xdotool, std::string typed) : xdotool_(std::move(xdotool)), typed_(std::move(typed)) {}

    void run()
    {
        std::string window;
        for (int i = 0; i < 300 && window.empty(); ++i) {
            window = firstLine(xdo({"search", "--onlyvisible", "--name", "^Save As$"}));
            if (window.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (window.empty())
            return;
        const pid_t dialog = static_cast<pid_t>(std::atoi(firstLine(xdo({"getwindowpid", window})).c_str()));
        // The chooser places it as soon as it is up; give it that moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::istringstream geometry(xdo({"getwindowgeometry", "--shell", window}));
        for (std::string line; std::getline(geometry, line);) {
            const std::size_t equals = line.find('=');
            const std::string key = line.substr(0, equals);
            const int value = std::atoi(line.substr(equals + 1).c_str());
            if (key == "X") left = value;
            if (key == "Y") top = value;
            if (key == "WIDTH") width = value;
            if (key == "HEIGHT") height = value;
        }
        // Without --sync: a focus that never comes must not keep us here.
        xdo({"windowfocus", window});
        xdo({"sleep", "0.2"});
        xdo({"key", "--clearmodifiers", "ctrl+a"});
        xdo({"type", "--delay", "15", typed_});
        xdo({"key", "Return"});
        for (int i = 0; i < 200; ++i) {
            if (firstLine(xdo({"search", "--onlyvisible", "--name", "^Save As$"})).empty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (dialog > 0)
            kill(dialog, SIGKILL);
    }

    int left = -1, top = -1, width = 0, height = 0;

private:
    std::string xdo(const std::vector<std::string>& arguments)
    {
        return platform::runProgram(xdotool_, arguments).standardOutput;
    }

    std::string xdotool_;
    std::string typed_;
};

TEST(EditorDialogX11, SaveProgramShowsTheDesktopDialogCentredOverTheEditorAndSavesTheTypedName)
{
    const std::string zenity = platform::findProgramOnPath("zenity");
    const std::string xdotool = platform::findProgramOnPath("xdotool");
    if (!XvfbServer::installed() || zenity.empty() || xdotool.empty())
        GTEST_SKIP() << "needs Xvfb, zenity and xdotool (scripts/setup.sh --tests)";

    testsupport::TempFolder home;
    ScopedEnvironmentVariable homeVariable("HOME", home.path().c_str());
    ScopedEnvironmentVariable data("XDG_DATA_HOME", home.path().c_str());
    XvfbServer::Options screen;
    screen.width = 1920;
    screen.height = 1200;
    auto server = XvfbServer::start(screen);
    ASSERT_TRUE(server) << "Xvfb did not start";
    server->makeDefault();
    EmbeddingHost::Options hostWindow;
    hostWindow.x = 600;
    hostWindow.y = 320;
    auto x = EmbeddingHost::open(hostWindow);
    ASSERT_TRUE(x);

    FakeHost host;
    kit::setWindowFactory(nullptr); // the system's windows
    auto plugin = std::make_unique<kestu>(&FakeHost::callback);
    attachTestEditor(*plugin);
    vst::AEffect* effect = plugin->getAeffect();
    const auto idle = [&] { effect->dispatcher(effect, vst::effEditIdle, 0, 0, nullptr, 0.0f); };
    ASSERT_EQ(effect->dispatcher(effect, vst::effEditOpen, 0, 0, x->parentHandle(), 0.0f), 1);
    const std::uintptr_t editorWindow = x->embeddedWindow();
    ASSERT_NE(editorWindow, 0u);
    std::string name = "Bass 1";
    plugin->setProgramName(name.data());
    plugin->synth().saveProgram(home.file("earlier.fxp"), true); // where the dialog starts
    std::vector<std::uint32_t> before;
    EmbeddingHost::pumpUntil(idle, [] { return false; }, std::chrono::milliseconds(300));
    before = x->readPixels(editorWindow, wholeEditor);

    // "file", then "Save Program": the dialog runs inside that idle call.
    const kit::PixelRect menu = layout::program::fileMenu;
    x->movePointer(editorWindow, (menu.left + menu.right) / 2, (menu.top + menu.bottom) / 2);
    x->clickButton(1);
    ASSERT_TRUE(EmbeddingHost::pumpUntil(idle, [&] { return plugin->synth().editor() != nullptr; }));
    ASSERT_TRUE(EmbeddingHost::pumpUntil(
        idle, [&] { return static_cast<Editor*>(plugin->synth().editor())->getFrame()->popup() != nullptr; }));
    auto* popup = dynamic_cast<kit::MenuPopup*>(static_cast<Editor*>(plugin->synth().editor())->getFrame()->popup());
    ASSERT_NE(popup, nullptr);
    EmbeddingHost::pumpUntil(idle, [] { return false; }, std::chrono::milliseconds(200));
    const kit::Rect entry = popup->entryRect(2);
    x->movePointer(editorWindow, menu.left + entry.left + 4, menu.top + (entry.top + entry.bottom) / 2);

    DialogUser user(xdotool, home.file("typed"));
    std::thread person([&] { user.run(); });
    x->clickButton(1);
    const std::string saved = home.file("typed.fxp");
    EmbeddingHost::pumpUntil(idle, [&] { return std::filesystem::exists(saved); },
                             std::chrono::milliseconds(30000));
    person.join();

    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(plugin->synth().settingsStore().programPath, saved);
    // Centred over the editor's window, as the system's own dialog would be.
    const auto [editorLeft, editorTop] = x->rootPosition(editorWindow);
    EXPECT_NEAR(user.left + user.width / 2, editorLeft + layout::backgroundWidth / 2, 1);
    EXPECT_NEAR(user.top + user.height / 2, editorTop + layout::backgroundHeight / 2, 1);
    // The dialog covered the editor; its picture comes back.
    EXPECT_TRUE(EmbeddingHost::pumpUntil(idle, [&] { return x->readPixels(editorWindow, wholeEditor) == before; }));

    effect->dispatcher(effect, vst::effEditClose, 0, 0, nullptr, 0.0f);
    plugin.reset();
    EXPECT_EQ(EmbeddingHost::errorsSeen(), 0) << "the dialog's placement made no X errors the host saw";
}

} // namespace
