#pragma once

#include "core/HostLink.h"

#include <atomic>
#include <functional>

namespace standalone {

// The program as the synth's host: it has no automation lanes to record
// into, so an edit, a program change or a rename only means the state now
// differs from the one saved. The editor's window can change size at will.
class StandaloneHost : public core::HostLink {
public:
    void parameterEdited(parameters::Id, float, core::Thread) override { markDirty(); }
    void valuesChanged(core::Thread) override { markDirty(); }
    void programListChanged() override { markDirty(); }

    bool canResizeEditor() override { return static_cast<bool>(resize); }
    bool resizeEditor(int width, int height) override { return resize && resize(width, height); }

    bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
    void markClean() { dirty.store(false, std::memory_order_relaxed); }

    // The window's answer to the editor's size request; none without one.
    std::function<bool(int, int)> resize;

private:
    // Either thread marks it (a MIDI program change on the audio thread).
    void markDirty() { dirty.store(true, std::memory_order_relaxed); }
    std::atomic<bool> dirty{false};
};

} // namespace standalone
