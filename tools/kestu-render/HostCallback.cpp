#include "HostCallback.h"

#include <cstring>
#include <string_view>

namespace render {

namespace {

void copyText(void* ptr, const char* text, std::size_t capacity)
{
    if (ptr == nullptr)
        return;
    // strncpy leaves no terminator when the text reaches its limit, hence the zero written to the
    // last byte.
    std::strncpy(static_cast<char*>(ptr), text, capacity - 1);
    static_cast<char*>(ptr)[capacity - 1] = '\0';
}

// An offline host delivers MIDI, gives idle time and starts and stops
// processing; it has no transport, windows or automation recording.
vst::VstIntPtr canDo(const char* text)
{
    if (text == nullptr)
        return 0;
    static constexpr std::string_view supported[] = {"sendVstEvents", "sendVstMidiEvent", "supplyIdle",
                                                     "startStopProcess"};
    for (std::string_view s : supported)
        if (s == text)
            return 1;
    // In the VST convention -1 is a definite no, while 0 means don't know.
    return -1;
}

} // namespace

HostState& hostState()
{
    static HostState state;
    return state;
}

vst::VstIntPtr VST_CALL hostCallback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 /*index*/,
                                     vst::VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    HostState& state = hostState();
    switch (opcode) {
    case vst::audioMasterVersion:
        return vst::kVstVersion;
    case vst::audioMasterCurrentId:
        return effect != nullptr ? effect->uniqueID : 0;
    case vst::audioMasterGetSampleRate:
        return vst::VstIntPtr(state.sampleRate);
    case vst::audioMasterGetBlockSize:
        return state.blockSize;
    case vst::audioMasterCanDo:
        return canDo(static_cast<const char*>(ptr));
    case vst::audioMasterGetVendorString:
        copyText(ptr, "Nerovask", vst::kVstMaxVendorStrLen);
        return 1;
    case vst::audioMasterGetProductString:
        copyText(ptr, "kestu-render", vst::kVstMaxProductStrLen);
        return 1;
    case vst::audioMasterGetVendorVersion:
        return 1000;
    case vst::audioMasterGetTime:
        return 0; // no transport: no time info
    case vst::audioMasterNeedIdle:
        // Offline, nobody waits on the user-interface thread: a synth may
        // carry out MIDI program changes in the block that holds them, as it
        // does in formats without idle calls, so every format renders alike.
        // The idle calls still come for plug-ins that do other work there.
        return 0;
    case vst::audioMasterWantMidi:
    case vst::audioMasterUpdateDisplay:
    case vst::audioMasterAutomate:
        return 1;
    case vst::audioMasterIOChanged:
        state.ioChanged = true;
        return 1;
    default:
        return 0;
    }
}

} // namespace render
