#pragma once

#include "core/EditorView.h"
#include "kit/Frame.h"

#include <atomic>
#include <memory>

// The part of an editor every plug-in editor on the kit shares: it holds the
// frame, answers the window's size and runs the kit at idle. A concrete
// editor builds the frame in open and adds its controls.
class PluginEditor : public core::EditorView {
public:
    PluginEditor();
    ~PluginEditor() override;

    void size(int& width, int& height) override;
    bool isOpen() const override { return frame != nullptr; }
    // A posted update runs first; then the frame handles its window's input
    // and redraws what changed.
    void idle() override;
    int eventDescriptor() const override;

    // Runs at idle when an update was posted; does nothing unless overridden.
    virtual void update() {}
    // May be called from any thread.
    void postUpdate() { updateFlag.store(true, std::memory_order_release); }

    kit::Frame* getFrame() const { return frame.get(); }

protected:
    bool runPostedUpdate();

    std::unique_ptr<kit::Frame> frame;
    void* systemWindow = nullptr;
    // The window's size in device pixels.
    int windowWidth = 0;
    int windowHeight = 0;
    std::atomic<bool> updateFlag{false};
};
