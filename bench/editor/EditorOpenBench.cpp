// How long the editor takes to open and show its first picture at each
// scale: decoding (and at 125 % and above, unpacking) the artwork for the
// scale, building the controls and drawing the whole window, in a headless
// window so no X server's timing is measured.

#include "core/Synth.h"
#include "editor/EditorFactory.h"
#include "kit/headless/HeadlessWindow.h"

#include <benchmark/benchmark.h>

namespace {

void openAndShow(benchmark::State& state)
{
    kit::headless::install();
    // A host that offers nothing: the editor needs none of its services.
    core::HostLink quietHost;
    core::Synth synth(quietHost);
    attachEditor(synth);
    core::EditorView* editor = synth.editor();
    if (editor == nullptr) {
        state.SkipWithError("the editor could not be made");
        return;
    }
    editor->setScale(static_cast<float>(state.range(0)) / 100.0f);
    static int parent;
    for (auto _ : state) {
        editor->open(&parent);
        editor->idle();
        editor->close();
    }
    state.SetLabel(std::to_string(state.range(0)) + " %");
}

} // namespace

BENCHMARK(openAndShow)
    ->Arg(100)
    ->Arg(125)
    ->Arg(150)
    ->Arg(175)
    ->Arg(200)
    ->Arg(250)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond);
