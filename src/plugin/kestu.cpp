#include "plugin/kestu.h"

#include "fault/Guard.h"
#include "midilearn/MidiLearnMap.h"
#include "plugin/LibraryPaths.h"
#include "programs/BoundedText.h"
#include "programs/ParameterCurves.h"
#include "programs/ParameterTable.h"
#include "version/KestuVersion.h"

#include "engine/VelocityCurve.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace vst;

namespace {

constexpr const char* effectName = "Kestu";
constexpr const char* settingsKeyPath = "Software\\Vok\\Kestu";
constexpr const char* vendorName = "Nerovask";
constexpr VstInt32 wheelVendor = fourCharCode('s', 't', 'C', 'A');
constexpr VstInt32 wheelMessage = fourCharCode('W', 'h', 'e', 'e');
// The editor's scale, sent by hosts that were told "supportsViewDpiScaling".
constexpr VstInt32 scaleVendor = fourCharCode('P', 'r', 'e', 'S');
constexpr VstInt32 scaleMessage = fourCharCode('A', 'e', 'C', 's');

// The sample rates the engine accepts; anything else (zero, negative, NaN,
// absurdly high) leaves the current rate in place.
constexpr float lowestSampleRate = 1000.0f;
constexpr float highestSampleRate = 1536000.0f;

} // namespace

namespace {

std::shared_ptr<MidiLearnMap> midiLearnMapOwner = std::make_shared<MidiLearnMap>(settingsKeyPath);

} // namespace

MidiLearnMap& midiLearnMap = *midiLearnMapOwner;

std::shared_ptr<MidiLearnMap> holdMidiLearnMap() { return midiLearnMapOwner; }

// The map keeps its own count, as it knows no parameter table; they agree.
static_assert(MidiLearnMap::parameterCount == parameters::count);

kestu::kestu(HostCallback audioMaster) : AudioEffectX(audioMaster, programCount, parameterCount)
{
    noteStack.clear();
    ignoreEvents = false;

    readLibraryPaths();

    registryKey = settingsKeyPath;
    settings.registryKey = registryKey;
    settings.modulePath = moduleFileName;
    settings.loadSettings();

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

    midiLearnMap.loadFromRegistry();
    midiLearnMap.setPluginId(uniqueId);

    buffers.allocate(initialBlockSize);
    voice.wireBuffers(buffers);
    applySampleRate(engineSampleRate);
    fillVelocityCurveTable(velocityCurveTable);
    std::fill(std::begin(pendingControllerValues), std::end(pendingControllerValues), -1.0f);
    controls.idleCounter = idleStartValue();
    controls.idleCounting = 0;

    loadFactoryBank();
    setProgram(0);
}

kestu::~kestu()
{
    // The editor outlives this object's members (the base deletes it): it
    // hears nothing more from here.
    programDisplay = nullptr;
    // The clipboard may refer to one of this instance's slots; emptied before
    // anything that could fault, so it can never be left dangling.
    programClipboard = nullptr;
    // A fault while letting go must not take the host down with it; the rest
    // of the teardown goes on either way.
    fault::guarded("kestu::~kestu", [this] {
        fault::injectFault("kestu::~kestu");
        settings.saveSettings();
        midiLearnMap.saveToRegistry();
        buffers.release();
    });
    controlEvents.release();
}

std::int32_t kestu::idleStartValue() const
{
    // Longer than the idle threshold of the longest release, so a fresh or
    // reset voice is idle until the next note.
    return static_cast<std::int32_t>(599.0f * engineSampleRate * 0.05f);
}

void kestu::setSampleRate(float rate)
{
    sampleRate = rate;
    applySampleRate(rate);
}

void kestu::applySampleRate(float rate)
{
    if (!(rate >= lowestSampleRate && rate <= highestSampleRate))
        return;
    engineSampleRate = rate;
    inverseSampleRate = 1.0f / rate;
    voice.setSampleRate(rate);
}

void kestu::setBlockSize(VstInt32 size)
{
    blockSize = size;
    const int engineSize = std::clamp<VstInt32>(size, 1, maximumEngineBlockSize);
    if (engineSize != engineBlockSize) {
        engineBlockSize = engineSize;
        initprocess();
    }
}

void kestu::setBlockSizeAndSampleRate(VstInt32 size, float rate)
{
    sampleRate = rate;
    applySampleRate(rate);
    setBlockSize(size);
}

void kestu::initprocess()
{
    const bool completed = fault::guarded("kestu::initprocess", [this] {
        fault::injectFault("kestu::initprocess");
        if (buffers.allocate(engineBlockSize))
            return;
        // Out of memory for the announced size: fall back to the initial size,
        // which the chunked block driver can still serve any host block with.
        engineBlockSize = initialBlockSize;
        buffers.allocate(engineBlockSize);
    });
    // After a fault the buffers may hold another size than the one announced
    // (or none, and the voice stays silent): render only what they hold.
    if (!completed && buffers.ready())
        engineBlockSize = buffers.length();
    voice.wireBuffers(buffers);
}

void kestu::resume()
{
    deferProgramChange = needIdle();
    wantEvents(1);
    setProgram(currentProgram());
    // From here an audio thread may start a block at any moment: changes
    // wait for it rather than touch the engine beside it.
    resumed.store(true, std::memory_order_release);
}

// No block runs until the next resume: whatever waits for the engine is
// taken on here, and every change after this applies at once.
void kestu::suspend()
{
    resumed.store(false, std::memory_order_release);
    engineThread.store(std::thread::id(), std::memory_order_release);
    if (fadingToProgram)
        endProgramFade();
    applyPendingHere();
}

void kestu::setEditor(AEffEditor* newEditor)
{
    // A new editor registers its program display itself.
    programDisplay = nullptr;
    AudioEffectX::setEditor(newEditor);
}

VstInt32 kestu::startProcess()
{
    ignoreEvents = false;
    return 1;
}

// Silences at once, without a fade: the host stops the sound.
VstInt32 kestu::stopProcess()
{
    ignoreEvents = true;
    inbox.postSilence();
    applyPendingHere();
    return 1;
}

VstInt32 kestu::fxIdle()
{
    const std::int32_t program = deferredProgram.exchange(-1, std::memory_order_acquire);
    if (program >= 0)
        selectProgram(program);
    return 1;
}

// The engine's thread is the one that renders; before any has rendered,
// whoever calls may run the engine only while the host has not resumed.
bool kestu::onEngineThread() const
{
    const std::thread::id thread = engineThread.load(std::memory_order_acquire);
    if (thread == std::thread::id())
        return !resumed.load(std::memory_order_acquire);
    return thread == std::this_thread::get_id();
}

void kestu::applyPendingHere()
{
    if (onEngineThread())
        drainInbox();
}

// Takes on what the other threads handed over, in the order it matters: a
// silence first, then a program selection (after the sounding note's fade,
// with the edits made after it waiting behind), then single values.
void kestu::drainInbox()
{
    if (inbox.takeSilence()) {
        noteDuringFade = ControlEvent{};
        if (fadingToProgram)
            endProgramFade();
        else
            resetVoice();
    }
    if (fadingToProgram)
        return;
    if (midiProgramWaiting >= 0)
        selectProgramFromMidi(midiProgramWaiting);

    if (const std::uint32_t selections = inbox.selections(); selections != takenSelections) {
        // The owner writes a selection's values whole; while it does, the
        // selection waits for the next block rather than tear.
        if (!ownership.tryAcquire())
            return;
        inbox.takeChanged();
        for (int index = 0; index < parameterCount; ++index)
            fadingToValues[index] = inbox.value(index);
        takenSelections = selections;
        ownership.release();

        const bool rendering = engineThread.load(std::memory_order_relaxed) != std::thread::id();
        if (rendering && !controls.isIdle() && buffers.ready()) {
            fadingToProgram = true;
            voice.beginFadeOut(std::max(1, static_cast<int>(programFadeSeconds * engineSampleRate)));
            return;
        }
        applyProgramValues(fadingToValues);
    }

    std::uint64_t changed = inbox.takeChanged();
    while (changed != 0) {
        const int index = std::countr_zero(changed);
        changed &= changed - 1;
        applyValue(index, inbox.value(index));
    }
}

VstInt32 kestu::selectProgram(VstInt32 program)
{
    setProgram(program);
    updateDisplay();
    return currentProgram();
}

VstInt32 kestu::previousProgram()
{
    return selectProgram(std::max<VstInt32>(currentProgram() - 1, 0));
}

VstInt32 kestu::nextProgram()
{
    return selectProgram(std::min<VstInt32>(currentProgram() + 1, programCount - 1));
}

// The engine's side: the audio thread, or the thread that runs the engine
// while no audio thread does.
void kestu::resetVoice()
{
    noteStack.clear();
    controls.pitchTarget = 0.0f;
    controls.noteKey = 0;
    controls.idleCounter = idleStartValue();
    controls.idleCounting = 0;
    controls.gateLevel = 0.0f;
    // The silenced voice counts as silent for the next note too, so a note
    // arriving right after a program change still takes its own velocity.
    controls.previousGateLevel = 0.0f;
    voice.resetEnvelopes();
    voice.resetFilter();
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

void kestu::exportMidiLearn(const std::string& path)
{
    settings.midiLearnPath = path;
    learnMode = 0.0f;
    midiLearnMap.stopLearning();
    midiLearnMap.exportFile(path);
}

void kestu::importMidiLearn(const std::string& path)
{
    settings.midiLearnPath = path;
    learnMode = 0.0f;
    midiLearnMap.stopLearning();
    midiLearnMap.importFile(path);
}

// The editor's learn menu and clicks take the same path as a host's commands.
void kestu::setLearnMode(int mode)
{
    setParameter(parameters::kMidiLearnMode, static_cast<float>(mode) * 0.25f);
}

void kestu::learnParameter(int index)
{
    setParameter(parameters::kMidiLearnSelect, static_cast<float>(index));
}

void kestu::forgetParameter(int index)
{
    setParameter(parameters::kMidiLearnForget, static_cast<float>(index));
}

void kestu::applyMidiLearnCommand(VstInt32 index, float value)
{
    // Values the editor never sends (NaN, huge) select no mode and no
    // parameter instead of converting to an undefined integer.
    const auto parameterOf = [](float v) { return v > -1.0f && v < 1.0e6f ? static_cast<int>(v) : -1; };
    switch (index) {
    case parameters::kMidiLearnMode: {
        const float k = curves::roundHalfUp(4.0f * value);
        learnMode = k == 0.0f || k == 1.0f ? k : 0.0f;
        if (k == 0.0f) {
            midiLearnMap.stopLearning();
        } else if (k == 1.0f) {
            midiLearnMap.startLearning();
        } else if (k == 4.0f) {
            midiLearnMap.stopLearning();
            midiLearnMap.clearAll();
        }
        break;
    }
    case parameters::kMidiLearnSelect:
        midiLearnMap.selectParameter(parameterOf(value));
        break;
    case parameters::kMidiLearnForget:
        midiLearnMap.forgetParameter(parameterOf(value));
        break;
    default:
        break;
    }
}
