// The synth's life: construction, activation, the thread hand-off and the
// editor.

#include "core/Synth.h"

#include "core/LibraryPaths.h"
#include "engine/VelocityCurve.h"
#include "fault/Guard.h"
#include "midilearn/MidiLearnMap.h"

#include <algorithm>
#include <bit>

namespace core {

namespace {

constexpr const char* settingsKeyPath = "Software\\Vok\\Kestu";
constexpr int initialBlockSize = 256;

// The sample rates the engine accepts; anything else (zero, negative, NaN,
// absurdly high) leaves the current rate in place.
constexpr float lowestSampleRate = 1000.0f;
constexpr float highestSampleRate = 1536000.0f;

// The synth whose process() runs on this thread, if any: its calls to the
// host from there are the audio thread's.
thread_local const Synth* processingOnThisThread = nullptr;

HostLink quietHost;

} // namespace

} // namespace core

namespace {

std::shared_ptr<MidiLearnMap> midiLearnMapOwner = std::make_shared<MidiLearnMap>(core::settingsKeyPath);

} // namespace

MidiLearnMap& midiLearnMap = *midiLearnMapOwner;

std::shared_ptr<MidiLearnMap> holdMidiLearnMap() { return midiLearnMapOwner; }

// The map keeps its own count, as it knows no parameter table; they agree.
static_assert(MidiLearnMap::parameterCount == parameters::count);

namespace core {

Synth::Synth(HostLink& link) : host(&quietHost)
{
    readLibraryPaths();
    settings.registryKey = settingsKeyPath;
    settings.modulePath = moduleFileName;
    settings.loadSettings();

    midiLearnMap.loadFromRegistry();
    midiLearnMap.setPluginId(uniqueId);

    buffers.allocate(initialBlockSize);
    voice.wireBuffers(buffers);
    applySampleRate(sampleRate);
    fillVelocityCurveTable(velocityCurveTable);
    controls.idleCounter = idleStartValue();
    controls.idleCounting = 0;

    loadFactoryBank();
    selectProgram(0);
    host = &link;
}

Synth::~Synth()
{
    // The editor goes first: it hears nothing more from here.
    programDisplay = nullptr;
    editorView.reset();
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

std::int32_t Synth::idleStartValue() const
{
    // Longer than the idle threshold of the longest release, so a fresh or
    // reset voice is idle until the next note.
    return static_cast<std::int32_t>(599.0f * sampleRate * 0.05f);
}

bool Synth::setSampleRate(double rate)
{
    const auto single = static_cast<float>(rate);
    applySampleRate(single);
    return sampleRate == single;
}

void Synth::applySampleRate(float rate)
{
    if (!(rate >= lowestSampleRate && rate <= highestSampleRate))
        return;
    sampleRate = rate;
    inverseSampleRate = 1.0f / rate;
    voice.setSampleRate(rate);
}

void Synth::setMaxBlockSize(int size)
{
    const int engineSize = std::clamp(size, 1, maximumBlockSize);
    if (engineSize != blockSize) {
        blockSize = engineSize;
        allocateBuffers();
    }
}

void Synth::allocateBuffers()
{
    const bool completed = fault::guarded("kestu::initprocess", [this] {
        fault::injectFault("kestu::initprocess");
        if (buffers.allocate(blockSize))
            return;
        // Out of memory for the announced size: fall back to the initial size,
        // which the chunked block driver can still serve any host block with.
        blockSize = initialBlockSize;
        buffers.allocate(blockSize);
    });
    // After a fault the buffers may hold another size than the one announced
    // (or none, and the voice stays silent): render only what they hold.
    if (!completed && buffers.ready())
        blockSize = buffers.length();
    voice.wireBuffers(buffers);
}

bool Synth::activate(double rate, int maxBlockSize)
{
    const bool rateTaken = setSampleRate(rate);
    setMaxBlockSize(maxBlockSize);
    resume();
    return rateTaken;
}

void Synth::resume()
{
    selectProgram(currentProgram());
    // From here an audio thread may start a block at any moment: changes
    // wait for it rather than touch the engine beside it.
    resumed.store(true, std::memory_order_release);
}

// No block runs until the next activate: whatever waits for the engine is
// taken on here, and every change after this applies at once.
void Synth::deactivate()
{
    resumed.store(false, std::memory_order_release);
    engineThread.store(std::thread::id(), std::memory_order_release);
    if (fadingToProgram)
        endProgramFade();
    applyPendingHere();
}

void Synth::startProcessing()
{
    ignoreEvents = false;
}

// Silences at once, without a fade: the host stops the sound.
void Synth::stopProcessing()
{
    ignoreEvents = true;
    inbox.postSilence();
    applyPendingHere();
}

void Synth::deferMidiProgramChanges(bool deferred)
{
    deferProgramChange = deferred;
}

void Synth::idle()
{
    const std::int32_t deferred = deferredProgram.exchange(-1, std::memory_order_acquire);
    if (deferred >= 0)
        selectProgramAndTell(deferred);
}

Thread Synth::callingThread() const
{
    return processingOnThisThread == this ? Thread::audio : Thread::userInterface;
}

Synth::ProcessScope::ProcessScope(const Synth& synth) : previous(processingOnThisThread)
{
    processingOnThisThread = &synth;
}

Synth::ProcessScope::~ProcessScope()
{
    processingOnThisThread = previous;
}

// The engine's thread is the one that renders; before any has rendered,
// whoever calls may run the engine only while the host has not activated.
bool Synth::onEngineThread() const
{
    const std::thread::id thread = engineThread.load(std::memory_order_acquire);
    if (thread == std::thread::id())
        return !resumed.load(std::memory_order_acquire);
    return thread == std::this_thread::get_id();
}

void Synth::applyPendingHere()
{
    if (onEngineThread())
        drainInbox();
}

// Takes on what the other threads handed over, in the order it matters: a
// silence first, then a program selection (after the sounding note's fade,
// with the edits made after it waiting behind), then single values.
void Synth::drainInbox()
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
            voice.beginFadeOut(std::max(1, static_cast<int>(programFadeSeconds * sampleRate)));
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

// The engine's side: the audio thread, or the thread that runs the engine
// while no audio thread does.
void Synth::resetVoice()
{
    intake.heldKeys().clear();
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

void Synth::reset()
{
    resetVoice();
}

void Synth::attachEditor(std::unique_ptr<EditorView> editor)
{
    editorView = std::move(editor);
    programDisplay = editorView.get();
}

EditorView* Synth::editor() const
{
    return editorView.get();
}

void Synth::setProgramDisplay(ProgramDisplay* display)
{
    programDisplay = display;
}

const SettingsStore& Synth::settingsStore() const
{
    return settings;
}

bool Synth::hostCanResize()
{
    return host->canResizeEditor();
}

bool Synth::resizeWindow(int width, int height)
{
    return host->resizeEditor(width, height);
}

} // namespace core
