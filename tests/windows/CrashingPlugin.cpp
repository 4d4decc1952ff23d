// A plug-in that faults in its first block, outside any guard: what
// kestu-render must survive long enough to say so and remove its output.

#include "vst2/Vst2Abi.h"

namespace {

vst::VstIntPtr VST_CALL dispatch(vst::AEffect*, vst::VstInt32, vst::VstInt32, vst::VstIntPtr, void*, float)
{
    return 0;
}

void VST_CALL processReplacing(vst::AEffect*, float**, float**, vst::VstInt32)
{
    *static_cast<volatile int*>(nullptr) = 1;
}

void VST_CALL setParameter(vst::AEffect*, vst::VstInt32, float) {}
float VST_CALL getParameter(vst::AEffect*, vst::VstInt32) { return 0.0f; }

} // namespace

extern "C" vst::AEffect* VST_CALL VSTPluginMain(vst::HostCallback)
{
    static vst::AEffect effect{};
    effect.magic = vst::kEffectMagic;
    effect.dispatcher = &dispatch;
    effect.setParameter = &setParameter;
    effect.getParameter = &getParameter;
    effect.processReplacing = &processReplacing;
    effect.numOutputs = 2;
    effect.flags = vst::effFlagsCanReplacing | vst::effFlagsIsSynth;
    return &effect;
}
