// editor-screenshot: renders Kestu's editor without a window system, showing
// one of the factory programs, and writes the picture as a PNG file.
//
//   editor-screenshot [--program N] [--bank file.fxb] [--set index=value ...] [--splash]
//                     [--scale PERCENT] [--tuning file.scl|file.kbm ...] output.png
//
// --set changes a parameter of the program shown (index 0..61, value 0..1),
// as a host or the user would. --scale draws the editor at 100 (the
// default), 125, 150, 175, 200, 250 or 300 %, as a host asking for it would.
// --tuning loads a Scala scale or keyboard map, as the tuning menu does.

#include "core/Synth.h"
#include "editor/Editor.h"
#include "editor/EditorFactory.h"
#include "kit/Frame.h"
#include "kit/headless/HeadlessWindow.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Copies the window pixel by pixel into a cairo image. The flush before and the mark_dirty after
// the loop are what cairo asks for when its memory is written directly.
bool writePng(const kit::headless::HeadlessWindow& window, const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, window.width(), window.height());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < window.height(); ++y) {
        // Rows are stride bytes apart, which cairo may make wider than the pixels need, so the row
        // is found in bytes before the cast to 32-bit pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < window.width(); ++x)
            row[x] = window.pixel(x, y) | 0xff000000u;
    }
    cairo_surface_mark_dirty(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: editor-screenshot [--program N] [--bank file.fxb] [--set index=value ...] [--splash] "
                 "[--scale PERCENT] [--tuning file.scl|file.kbm ...] output.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int program = 0;
    std::string bank;
    std::string output;
    bool splash = false;
    kit::Scale scale;
    std::vector<std::pair<int, float>> changes;
    std::vector<std::string> tunings;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--program" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 0 || n >= core::Synth::programCount)
                return usage();
            program = static_cast<int>(n);
        } else if (argument == "--bank" && i + 1 < argc) {
            bank = argv[++i];
        } else if (argument == "--set" && i + 1 < argc) {
            char* end = nullptr;
            const long index = std::strtol(argv[++i], &end, 10);
            if (*end != '=' || index < 0 || index >= core::Synth::parameterCount)
                return usage();
            const char* valueText = end + 1;
            const float value = std::strtof(valueText, &end);
            if (end == valueText || *end != '\0' || !(value >= 0.0f && value <= 1.0f))
                return usage();
            changes.emplace_back(static_cast<int>(index), value);
        } else if (argument == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            const long percent = std::strtol(argv[++i], &end, 10);
            scale = kit::Scale::ofPercent(static_cast<int>(percent));
            if (*end != '\0' || scale.percent() != percent)
                return usage();
        } else if (argument == "--tuning" && i + 1 < argc) {
            tunings.push_back(argv[++i]);
        } else if (argument == "--splash") {
            splash = true;
        } else if (!argument.empty() && argument[0] != '-' && output.empty()) {
            output = argument;
        } else {
            return usage();
        }
    }
    if (output.empty())
        return usage();

    kit::headless::install();
    // A host that offers nothing: the editor needs none of its services.
    core::HostLink quietHost;
    auto plugin = std::make_unique<core::Synth>(quietHost);
    attachEditor(*plugin);
    auto* editor = static_cast<Editor*>(plugin->editor());
    if (editor == nullptr)
        return 1;
    if (!bank.empty() && !plugin->loadProgram(bank, false)) {
        std::fprintf(stderr, "editor-screenshot: %s is not a bank of this plug-in\n", bank.c_str());
        return 1;
    }
    plugin->selectProgram(program);
    for (const auto& [index, value] : changes)
        if (parameters::isHostParameter(index))
            plugin->setParameter(static_cast<parameters::Id>(index), value);
    for (const std::string& tuning : tunings) {
        const std::string refusal = plugin->loadTuningFile(tuning);
        if (!refusal.empty()) {
            std::fprintf(stderr, "editor-screenshot: %s: %s\n", tuning.c_str(), refusal.c_str());
            return 1;
        }
    }

    editor->setScale(scale.factor());
    static int parent;
    if (!editor->open(&parent)) {
        std::fprintf(stderr, "editor-screenshot: the editor did not open\n");
        return 1;
    }
    kit::headless::HeadlessWindow* window = kit::headless::lastWindow();
    if (splash) {
        const kit::Rect logo = scale.toDevice(editor->control(71)->rect());
        window->click((logo.left + logo.right) / 2, (logo.top + logo.bottom) / 2);
    }
    editor->idle();
    editor->idle();

    if (!writePng(*window, output)) {
        std::fprintf(stderr, "editor-screenshot: cannot write %s\n", output.c_str());
        return 1;
    }
    editor->close();
    return 0;
}
