#include "vst2/kestu.h"

#include "programs/BoundedText.h"
#include "programs/ParameterDisplay.h"
#include "programs/ProgramBank.h"
#include "version/KestuVersion.h"
#include "vst2/EditorWindow.h"

#include <algorithm>
#include <cstring>

using namespace vst;

namespace {

constexpr const char* effectName = "Kestu";
constexpr const char* vendorName = "Nerovask";
constexpr VstInt32 wheelVendor = fourCharCode('s', 't', 'C', 'A');
constexpr VstInt32 wheelMessage = fourCharCode('W', 'h', 'e', 'e');
// The editor's scale, sent by hosts that were told "supportsViewDpiScaling".
constexpr VstInt32 scaleVendor = fourCharCode('P', 'r', 'e', 'S');
constexpr VstInt32 scaleMessage = fourCharCode('A', 'e', 'C', 's');
// Room for the events of a busy block before the first one arrives.
constexpr std::size_t initialEventRoom = 1024;

} // namespace

kestu::kestu(HostCallback audioMaster) : AudioEffectX(audioMaster, programCount, parameterCount), core(*this)
{
    blockEvents.reserve(initialEventRoom);
    if (audioMaster != nullptr) {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing(true);
        hasVu(false);
        hasClip(false);
        isSynth(true);
        // Hosts then save the whole state (every program, its name, the
        // current one) with a session instead of the current values only.
        programsAreChunks(true);
        setUniqueID(uniqueId);
    }
}

kestu::~kestu()
{
    // The window goes before the synth that owns the editor in it.
    setEditor(nullptr);
}

void kestu::wrapEditor()
{
    if (core.editor() != nullptr && editor == nullptr)
        setEditor(new EditorWindow(this, *core.editor()));
}

void kestu::processReplacing(float**, float** outputs, VstInt32 sampleFrames)
{
    // A host's sets after its chunk come before it plays (ChunkEcho).
    chunkEcho.disarm();
    core.process(blockEvents, outputs, sampleFrames, core::Synth::Output::replace);
    blockEvents.clear();
}

void kestu::process(float**, float** outputs, VstInt32 sampleFrames)
{
    chunkEcho.disarm();
    core.process(blockEvents, outputs, sampleFrames, core::Synth::Output::add);
    blockEvents.clear();
}

VstInt32 kestu::processEvents(VstEvents* events)
{
    if (events == nullptr)
        return 1;
    for (VstInt32 e = 0; e < events->numEvents; ++e) {
        const VstEvent* event = events->events[e];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto frame = static_cast<std::uint32_t>(std::max<VstInt32>(midi->deltaFrames, 0));
        blockEvents.push_back(core::Event::midiMessage(frame, static_cast<std::uint8_t>(midi->midiData[0]),
                                                       static_cast<std::uint8_t>(midi->midiData[1]),
                                                       static_cast<std::uint8_t>(midi->midiData[2])));
    }
    return 1;
}

void kestu::setSampleRate(float rate)
{
    sampleRate = rate;
    core.setSampleRate(rate);
}

void kestu::setBlockSize(VstInt32 size)
{
    blockSize = size;
    core.setMaxBlockSize(size);
}

void kestu::setBlockSizeAndSampleRate(VstInt32 size, float rate)
{
    setSampleRate(rate);
    setBlockSize(size);
}

void kestu::resume()
{
    // Hosts that idle the plug-in get MIDI program changes at their idle.
    core.deferMidiProgramChanges(needIdle());
    wantEvents(1);
    chunkEcho.disarm();
    core.resume();
}

void kestu::suspend()
{
    blockEvents.clear();
    core.deactivate();
}

VstInt32 kestu::startProcess()
{
    core.startProcessing();
    return 1;
}

VstInt32 kestu::stopProcess()
{
    core.stopProcessing();
    return 1;
}

VstInt32 kestu::fxIdle()
{
    core.idle();
    return 1;
}

void kestu::setParameter(VstInt32 index, float value)
{
    if (parameters::isHostParameter(index))
        core.setParameter(static_cast<parameters::Id>(index), value);
    else if (index == parameters::kMidiLearnMode)
        core.learnCommand(core::Synth::LearnCommand::mode, value);
    else if (index == parameters::kMidiLearnSelect)
        core.learnCommand(core::Synth::LearnCommand::select, value);
    else if (index == parameters::kMidiLearnForget)
        core.learnCommand(core::Synth::LearnCommand::forget, value);
}

float kestu::getParameter(VstInt32 index)
{
    return core.parameterValue(index);
}

void kestu::getParameterName(VstInt32 index, char* text)
{
    std::strcpy(text, parameters::nameOf(index));
}

void kestu::getParameterLabel(VstInt32 index, char* label)
{
    std::strcpy(label, parameters::labelOf(index));
}

void kestu::getParameterDisplay(VstInt32 index, char* text)
{
    if (parameters::isHostParameter(index))
        copyBoundedText(text, core.parameterText(static_cast<parameters::Id>(index)).c_str(),
                        parameters::displaySize);
    else
        text[0] = '\0';
}

void kestu::setProgram(VstInt32 program)
{
    chunkEcho.disarm();
    core.selectProgram(program);
}

void kestu::hostSetsParameter(VstInt32 index, float value)
{
    if (chunkEcho.isEcho(index, getParameter(index), value))
        return;
    setParameter(index, value);
}

VstInt32 kestu::hostSetsChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    const VstInt32 taken = setChunk(data, byteSize, isPreset);
    if (taken == 1)
        chunkEcho.arm();
    return taken;
}

void kestu::setProgramName(char* name)
{
    core.renameCurrentProgram(name);
}

void kestu::getProgramName(char* name)
{
    copyBoundedText(name, core.programName(core.currentProgram()).c_str(), ProgramRecord::nameSize);
}

bool kestu::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    if (!ProgramBank::contains(index))
        return false;
    copyBoundedText(text, core.programName(index).c_str(), ProgramRecord::nameSize);
    return true;
}

bool kestu::copyProgram(VstInt32 destination)
{
    return core.copyCurrentProgramTo(destination);
}

VstInt32 kestu::getChunk(void** data, bool isPreset)
{
    chunkImage = core.saveState(isPreset ? core::Synth::Scope::currentProgram : core::Synth::Scope::everything);
    *data = chunkImage.data();
    return static_cast<VstInt32>(chunkImage.size());
}

VstInt32 kestu::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    if (data == nullptr || byteSize <= 0)
        return 0;
    return core.loadState(data, static_cast<std::size_t>(byteSize),
                          isPreset ? core::Synth::Scope::currentProgram : core::Synth::Scope::everything)
               ? 1
               : 0;
}

bool kestu::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    if (index != 0 && index != 1)
        return false;
    copyBoundedText(properties->label, effectName, sizeof properties->label);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool kestu::getEffectName(char* name)
{
    copyBoundedText(name, effectName, kVstMaxEffectNameLen);
    return true;
}

bool kestu::getVendorString(char* text)
{
    copyBoundedText(text, vendorName, kVstMaxVendorStrLen);
    return true;
}

bool kestu::getProductString(char* text)
{
    copyBoundedText(text, effectName, kVstMaxProductStrLen);
    return true;
}

VstInt32 kestu::getVendorVersion()
{
    return kestu_version::vst2VendorVersion;
}

VstIntPtr kestu::vendorSpecific(VstInt32 index, VstIntPtr value, void*, float opt)
{
    if (editor != nullptr && index == wheelVendor && value == wheelMessage)
        return editor->onWheel(opt) ? 1 : 0;
    if (editor != nullptr && index == scaleVendor && value == scaleMessage) {
        editor->setScale(opt);
        return 1;
    }
    return 0;
}

VstInt32 kestu::canDo(char* text)
{
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ||
        std::strcmp(text, "supportsViewDpiScaling") == 0)
        return 1;
    return -1;
}

void kestu::gestureBegan(parameters::Id id)
{
    beginEdit(id);
}

// VST 2.x hosts take automation from either thread.
void kestu::parameterEdited(parameters::Id id, float value, core::Thread)
{
    automate(id, value);
}

void kestu::gestureEnded(parameters::Id id)
{
    endEdit(id);
}

void kestu::valuesChanged(core::Thread)
{
    updateDisplay();
}

bool kestu::canResizeEditor()
{
    return canHostDo("sizeWindow");
}

bool kestu::resizeEditor(int width, int height)
{
    return sizeWindow(width, height);
}
