// How long the editor takes to open and show its first picture at each
// scale: decoding (and at 125 % and above, unpacking) the artwork for the
// scale, building the controls and drawing the whole window, in a headless
// window so no X server's timing is measured.

#include "editor/Editor.h"
#include "kit/headless/HeadlessWindow.h"
#include "vst2/kestu.h"

#include <benchmark/benchmark.h>

namespace {

vst::VstIntPtr VST_CALL quietHost(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float)
{
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

void openAndShow(benchmark::State& state)
{
    kit::headless::install();
    kestu plugin(&quietHost);
    auto* editor = new Editor(plugin, plugin);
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
