/*
 * Binds MIDI controllers to parameters while audio keeps running, and stores, loads, exports and
 * imports the result. selectParameter arms one parameter, learnController takes it and binds or
 * parks it, and forEachBound combines a pinned snapshot with the bindings still parked.
 * Forgetting, clearing and replacing go through edit, which builds a whole new snapshot and
 * publishes it. Where both are needed, editMutex is taken before the writer flag.
 */
#include "midilearn/MidiLearnMap.h"

#include "platform/FileAccess.h"
#include "platform/UserSettings.h"

#include <algorithm>
#include <cstring>
#include <thread>

using namespace midilearn;

namespace {

constexpr char fileMagic[] = "MCCM";
constexpr std::size_t fileHeaderSize = 8;

// Four bytes as text up to a NUL among them.
std::string fourCharText(const unsigned char* bytes)
{
    std::size_t length = 0;
    while (length < 4 && bytes[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

} // namespace

// Holds the writer flag for a user-interface edit and lets go of it however
// the edit ends, a fault translated into an exception included.
class MidiLearnMap::WriterScope {
public:
    explicit WriterScope(MidiLearnMap& map) : map(map) { map.beginWrite(); }
    ~WriterScope() { map.endWrite(); }
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;

private:
    MidiLearnMap& map;
};

// Keeps the snapshot it read from being reused while it is being read.
class MidiLearnMap::Pin {
public:
    explicit Pin(const MidiLearnMap& map)
    {
        for (;;) {
            // The default sequentially consistent ordering matters: the count goes up before
            // current is read again, so a writer that later finds this slot no longer current also
            // sees the count.
            snapshot = map.current.load();
            snapshot->readers.fetch_add(1);
            // Still current after the pin: no writer can take it now. Else a
            // writer may already be refilling it; let go and look again.
            if (map.current.load() == snapshot)
                return;
            snapshot->readers.fetch_sub(1);
        }
    }
    ~Pin() { snapshot->readers.fetch_sub(1); }
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    const Snapshot& operator*() const { return *snapshot; }

private:
    Snapshot* snapshot;
};

MidiLearnMap::MidiLearnMap(std::string key)
    : snapshots(std::make_unique<Snapshot[]>(snapshotCount)), current(&snapshots[0]), registryKey(std::move(key))
{
    // 0 is a valid controller number, so an empty slot has to be marked with -1.
    for (auto& slot : parkedController)
        slot.store(-1);
}

void MidiLearnMap::startLearning()
{
    learning.store(1);
}

// Bindings already made or parked stay; only the armed parameter is dropped.
void MidiLearnMap::stopLearning()
{
    learning.store(0);
    pending.store(-1);
}

void MidiLearnMap::selectParameter(int parameter)
{
    // Only host parameters can be learned; anything else selects nothing.
    const bool learnable = parameter >= 0 && parameter < parameterCount;
    pending.store(learning.load() == 1 && learnable ? parameter : -1);
}

bool MidiLearnMap::tryBeginWrite()
{
    // exchange returns the previous value, so true there means another writer holds the flag.
    // Acquire pairs with the release in endWrite, which makes the previous writer's changes
    // visible to this one.
    return !writerBusy.exchange(true, std::memory_order_acquire);
}

void MidiLearnMap::beginWrite()
{
    // The audio side holds the flag only for one bounded copy.
    while (!tryBeginWrite())
        std::this_thread::yield();
}

void MidiLearnMap::endWrite()
{
    writerBusy.store(false, std::memory_order_release);
}

// Gives nullptr when every slot but the current one is pinned. The caller must hold the writer
// flag, or two writers could fill the same slot. A reader may still raise the count after the
// check, but it reads nothing until it has found the slot current, which is after publishing.
MidiLearnMap::Snapshot* MidiLearnMap::spareSnapshot()
{
    Snapshot* const now = current.load();
    for (int i = 0; i < snapshotCount; ++i) {
        Snapshot* candidate = &snapshots[i];
        if (candidate != now && candidate->readers.load() == 0)
            return candidate;
    }
    return nullptr;
}

void MidiLearnMap::publish(Snapshot* next)
{
    current.store(next);
}

// Moves a parameter to a single controller by copying all lists without it and appending it to the
// chosen one. With 7: {3, 5} and 9: {4}, binding 3 to 9 gives 7: {5} and 9: {4, 3}. Returns false
// only when no slot is spare, and the current snapshot is then unchanged.
bool MidiLearnMap::bind(int parameter, int controller)
{
    Snapshot* next = spareSnapshot();
    if (next == nullptr)
        return false;
    const Snapshot& now = *current.load();
    std::uint32_t n = 0;
    for (int c = 0; c < listCount; ++c) {
        next->start[c] = n;
        for (std::uint32_t i = now.start[c]; i < now.start[c + 1]; ++i)
            if (now.entries[i] != parameter)
                next->entries[n++] = now.entries[i];
        if (c == controller) {
            // Leaving here skips publish, so the half-built slot is never seen and the parameter
            // keeps its earlier binding.
            if (n >= entryCapacity)
                return true; // a full map takes no further binding; dropping it beats waiting
            next->entries[n++] = static_cast<std::uint8_t>(parameter);
        }
    }
    // Each list ends where the next one starts, so the last list needs this extra offset as its
    // end.
    next->start[listCount] = n;
    publish(next);
    return true;
}

void MidiLearnMap::applyParkedBindings()
{
    for (int parameter = 0; parameter < parameterCount; ++parameter) {
        int controller = parkedController[parameter].load();
        if (controller < 0)
            continue;
        if (!bind(parameter, controller))
            return; // no spare snapshot now; the next writer carries on
        // Unless a newer binding was parked meanwhile.
        parkedController[parameter].compare_exchange_strong(controller, -1);
    }
}

bool MidiLearnMap::anyParked() const
{
    for (const auto& slot : parkedController)
        if (slot.load() >= 0)
            return true;
    return false;
}

void MidiLearnMap::settleParkedBindings()
{
    // With nothing parked this costs only atomic loads and never touches the flag.
    if (!anyParked() || !tryBeginWrite())
        return;
    applyParkedBindings();
    endWrite();
}

void MidiLearnMap::applyParkedBindingsNow()
{
    if (!anyParked())
        return;
    const WriterScope writer(*this);
    applyParkedBindings();
}

void MidiLearnMap::learnController(int controller)
{
    if (controller < 0 || controller >= learnedControllerCount || learning.load() != 1)
        return;
    // Taking and clearing in one step lets one selection produce at most one binding, however many
    // controller messages follow.
    const int parameter = pending.exchange(-1);
    if (parameter < 0 || parameter >= parameterCount)
        return;
    if (tryBeginWrite()) {
        // This binding is newer than any parked for the same parameter.
        parkedController[parameter].store(-1);
        applyParkedBindings();
        const bool bound = bind(parameter, controller);
        endWrite();
        if (bound)
            return;
    }
    // Reached when the flag was taken or no slot was spare. The store comes after the flag is
    // released, so a later writer or dispatch picks it up.
    parkedController[parameter].store(controller);
}

void MidiLearnMap::forEachBound(int controller, Apply apply, void* target, float value)
{
    if (controller < 0 || controller >= learnedControllerCount)
        return;
    settleParkedBindings();
    // Read before pinning: a binding applied in between is then in the
    // snapshot and recognised there, so it is never applied twice.
    int parked[parameterCount];
    for (int p = 0; p < parameterCount; ++p)
        parked[p] = parkedController[p].load();

    const Pin pin(*this);
    const Snapshot& lists = *pin;
    // One bit per parameter served from the snapshot; the 62 parameters fit in 64 bits. The last
    // loop uses it to add only parked bindings the snapshot does not hold yet.
    std::uint64_t seen = 0;
    for (std::uint32_t i = lists.start[controller]; i < lists.start[controller + 1]; ++i) {
        const int parameter = lists.entries[i];
        // This check also keeps the index into parked and the shift below in range.
        if (parameter >= parameterCount)
            continue;
        // If parameter 3 is in list 7 while 9 is parked for it, a message on 7 skips it and one on
        // 9 reaches it in the last loop.
        if (parked[parameter] >= 0 && parked[parameter] != controller)
            continue; // moving away from this controller
        seen |= std::uint64_t{1} << parameter;
        apply(target, parameter, value);
    }
    for (int p = 0; p < parameterCount; ++p)
        if (parked[p] == controller && (seen & std::uint64_t{1} << p) == 0)
            apply(target, p, value);
}

// Runs build on the current snapshot and a spare one, then publishes the result. The spare slot
// still has old contents, so build must set every start offset, including the final one.
template <class Build>
void MidiLearnMap::edit(Build build)
{
    {
        const WriterScope writer(*this);
        // Comes before the spare slot is chosen, because each binding applied here publishes a
        // snapshot of its own and build has to start from the newest.
        applyParkedBindings();
        Snapshot* next;
        while ((next = spareSnapshot()) == nullptr)
            std::this_thread::yield(); // every spare slot is being read; readers let go quickly
        build(*current.load(), *next);
        publish(next);
    }
    // Picks up what the audio thread parked while the flag was held. It must stay outside the
    // block above, since it tries to take the same flag.
    settleParkedBindings();
}

void MidiLearnMap::forgetParameter(int parameter)
{
    if (learning.load() != 1)
        return;
    std::lock_guard<std::mutex> guard(editMutex);
    edit([parameter](const Snapshot& now, Snapshot& next) {
        std::uint32_t n = 0;
        for (int c = 0; c < listCount; ++c) {
            next.start[c] = n;
            for (std::uint32_t i = now.start[c]; i < now.start[c + 1]; ++i)
                if (now.entries[i] != parameter)
                    next.entries[n++] = now.entries[i];
        }
        next.start[listCount] = n;
    });
}

void MidiLearnMap::clearAll()
{
    std::lock_guard<std::mutex> guard(editMutex);
    // Equal offsets make every list empty, so the old entries need no clearing.
    edit([](const Snapshot&, Snapshot& next) { std::fill(std::begin(next.start), std::end(next.start), 0u); });
}

// Callers already hold editMutex, so it is not locked here.
void MidiLearnMap::replaceLists(const ControllerLists& lists)
{
    edit([&lists](const Snapshot&, Snapshot& next) {
        std::uint32_t n = 0;
        for (int c = 0; c < listCount; ++c) {
            next.start[c] = n;
            for (const std::uint8_t parameter : lists[static_cast<std::size_t>(c)]) {
                // Ends only the current list; the outer loop goes on, so the remaining lists still
                // get valid offsets and come out empty.
                if (n == entryCapacity)
                    break;
                next.entries[n++] = parameter;
            }
        }
        next.start[listCount] = n;
    });
}

// Unlike dispatch, this also reports the overflow list and entries that are no host parameter.
std::vector<int> MidiLearnMap::parameters(int controller)
{
    std::vector<int> result;
    if (controller < 0 || controller >= listCount)
        return result;
    applyParkedBindingsNow();
    const Pin pin(*this);
    const Snapshot& lists = *pin;
    for (std::uint32_t i = lists.start[controller]; i < lists.start[controller + 1]; ++i)
        result.push_back(lists.entries[i]);
    return result;
}

// Does not lock editMutex, because saveToRegistry and exportFile call it with that mutex held and
// a std::mutex cannot be locked twice by one thread.
std::vector<unsigned char> MidiLearnMap::mapBytes()
{
    applyParkedBindingsNow();
    ControllerLists lists;
    {
        // The pin ends with this block, so the slot is free again before encoding starts.
        const Pin pin(*this);
        const Snapshot& now = *pin;
        for (int c = 0; c < learnedControllerCount; ++c)
            lists[static_cast<std::size_t>(c)].assign(now.entries + now.start[c], now.entries + now.start[c + 1]);
    }
    return encodeMapBytes(lists);
}

void MidiLearnMap::setPluginId(std::int32_t uniqueId)
{
    std::lock_guard<std::mutex> guard(editMutex);
    const auto bits = static_cast<std::uint32_t>(uniqueId);
    // The highest byte comes first: 0x41424344 becomes "ABCD".
    for (int i = 0; i < 4; ++i)
        id[i] = static_cast<char>(bits >> (24 - 8 * i) & 0xFF);
    id[4] = '\0';
}

std::string MidiLearnMap::pluginId() const
{
    std::lock_guard<std::mutex> guard(editMutex);
    return id;
}

void MidiLearnMap::saveToRegistry()
{
    std::lock_guard<std::mutex> guard(editMutex);
    const auto bytes = mapBytes();
    if (const auto key = platform::SettingsKey::create(registryKey))
        key->writeValue(automationValueName, platform::ValueType::binary, bytes.data(), bytes.size());
}

void MidiLearnMap::loadFromRegistry()
{
    std::lock_guard<std::mutex> guard(editMutex);
    // If the key cannot be opened the map stays as it was; it is emptied only when the key opens
    // but holds no usable value.
    const auto key = platform::SettingsKey::create(registryKey);
    if (!key)
        return;
    // A missing, oversized or unreadable value is an empty map.
    const auto value = key->readValue(automationValueName);
    if (value && value->data.size() <= maximumMapBytes)
        replaceLists(parseMapBytes(value->data.data(), value->data.size()));
    else
        replaceLists(ControllerLists{});
}

bool MidiLearnMap::exportFile(const std::string& path)
{
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> guard(editMutex);
    // Four bytes only, which leaves out the literal's closing NUL.
    std::vector<unsigned char> contents(fileMagic, fileMagic + 4);
    contents.insert(contents.end(), id, id + 4);
    const auto bytes = mapBytes();
    contents.insert(contents.end(), bytes.begin(), bytes.end());
    return platform::writeFileAtomically(path, contents.data(), contents.size());
}

bool MidiLearnMap::importFile(const std::string& path)
{
    if (path.empty())
        return false;
    // Reading happens before the lock is taken, so a slow disk holds up no other edit.
    std::vector<unsigned char> contents;
    if (platform::readFileBounded(path, fileHeaderSize + maximumMapBytes, contents) != platform::ReadResult::ok ||
        contents.size() < fileHeaderSize)
        return false;
    std::lock_guard<std::mutex> guard(editMutex);
    // Both the magic and the current plug-in id must match. The id is compared only up to a NUL,
    // as exportFile pads a shorter one with zero bytes. A refused file leaves the map unchanged.
    if (fourCharText(contents.data()) != fileMagic || fourCharText(contents.data() + 4) != id)
        return false;
    replaceLists(parseMapBytes(contents.data() + fileHeaderSize, contents.size() - fileHeaderSize));
    return true;
}
