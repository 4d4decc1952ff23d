#pragma once

// The host side of the VST 2.x conversation: what kestu-render tells a
// plug-in that asks it something through the audio master callback.

#include "vst2/Vst2Abi.h"

namespace render {

struct HostState {
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool ioChanged = false; // the plug-in announced new input or output counts
};

// One plug-in per process: the callback answers from this state.
HostState& hostState();

vst::VstIntPtr VST_CALL hostCallback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                                     vst::VstIntPtr value, void* ptr, float opt);

} // namespace render
