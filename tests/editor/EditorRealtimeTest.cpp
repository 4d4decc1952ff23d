// What the audio thread runs of the editor allocates nothing: parameter
// changes from automation and MIDI learn, and a MIDI program change with its
// name and list notifications, while the editor is open.

#include "EditorFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts the allocations made while `counting` is set on this thread.
thread_local bool counting = false;
std::atomic<int> allocations{0};

__attribute__((noinline)) void noteAllocation()
{
    allocations.fetch_add(1);
}

void* allocate(std::size_t size)
{
    if (counting)
        noteAllocation();
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

// The whole unaligned family, so that every delete meets its own new.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace editortest;

TEST_F(EditorTest, TheAudioThreadsChangesAllocateNothing)
{
    ASSERT_TRUE(openEditor());
    idle();
    MidiBlock programChange;
    programChange.programChange(0, 9);
    vst::VstEvents* events = programChange.list();
    // The event lists keep their storage from the first block on.
    float* nowhere[2] = {nullptr, nullptr};
    plugin->processEvents(events);
    plugin->processReplacing(nullptr, nowhere, 16);

    // The fake host's own record of the calls must not count.
    host.calls.clear();
    host.calls.reserve(1 << 16);
    allocations = 0;
    counting = true;
    for (int round = 0; round < 50; ++round) {
        for (int index = 0; index < 72; ++index)
            editor->parameterChanged(index, static_cast<float>(round % 11) / 10.0f);
        for (int index = 0; index < kestu::parameterCount; ++index)
            plugin->setParameter(index, static_cast<float>((round + index) % 7) / 6.0f);
    }
    plugin->processEvents(events);
    plugin->processReplacing(nullptr, nowhere, 16);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);

    // And what was recorded is shown.
    idle();
    EXPECT_EQ(plugin->getProgram(), 9);
    EXPECT_EQ(control<kit::OptionMenu>(64).currentIndex(), 9);
}
