#pragma once

#include "kit/Bitmap.h"
#include "kit/DrawContext.h"
#include "kit/NativeWindow.h"
#include "kit/OffscreenImage.h"
#include "kit/Popup.h"
#include "kit/Scale.h"
#include "kit/ScaledInput.h"
#include "kit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

// The editor's surface: owns its child views and their window, draws them
// into its own framebuffer and shows what changed. All drawing happens in
// idle(): input handlers and value changes only mark views dirty.
//
// At a scale above 100 % the window, the framebuffer and the pop-ups are
// that much larger; views, input and every position the frame hands out
// stay in the frame's own pixels.
class Frame : public View, public WindowListener {
public:
    explicit Frame(const Rect& size, Scale scale = {});
    ~Frame() override;

    // Makes the frame's window in `parent` through the current window
    // factory. False when there is no window system; the frame then stays
    // usable without a window (nothing is shown).
    bool open(void* parent);
    // Closes the window (and any pop-up); the views stay.
    void close();
    bool isOpen() const { return window_ != nullptr; }
    NativeWindow* window() const { return window_.get(); }

    // Views are drawn in the order added, later ones above earlier ones.
    template <class T>
    T* addView(std::unique_ptr<T> view)
    {
        T* raw = view.get();
        adopt(std::move(view));
        return raw;
    }
    void removeAllViews();
    const std::vector<std::unique_ptr<View>>& views() const { return views_; }
    // The topmost mouse-enabled view at `where`, or null.
    View* viewAt(Point where) const;

    void setBackground(std::shared_ptr<const Bitmap> background);
    const std::shared_ptr<const Bitmap>& background() const { return background_; }

    // While a modal view is set only it receives the mouse, and only inside
    // itself; it is drawn above every other view.
    void setModalView(View* view);
    View* modalView() const { return modalView_; }

    // The view that receives the keys (a text field being edited). Setting
    // it asks the window for the keyboard focus.
    void setFocusView(View* view);
    View* focusView() const { return focusView_; }

    void setDropEnabled(bool enabled) { dropEnabled_ = enabled; }
    bool isDropEnabled() const { return dropEnabled_; }
    // Files dropped onto the frame, in frame pixels. True when used.
    virtual bool onDrop(const std::vector<std::string>& paths, Point where);

    // The host's own wheel message, which has no position: it goes to the
    // view under the pointer's last known place, with the modifiers of the
    // last mouse event. True when a view used it.
    bool wheelAtPointer(float distance);
    Point pointer() const { return pointer_; }

    // Marks an area to redraw at the next idle.
    void invalidate(const Rect& area);
    void invalidateAll() { invalidate(rect()); }

    // One turn of the user-interface loop: handles the window's queued
    // events, then redraws every dirty view and area and shows them. Called
    // from inside an event it only draws.
    void idle();

    // Opens `popup` with its top-left corner at `at` (frame pixels). The
    // frame owns it until it closes; an open pop-up is closed first. False
    // when the window system cannot make one.
    bool openPopup(std::unique_ptr<Popup> popup, Point at);
    void closePopup();
    Popup* popup() const { return popup_.get(); }

    Scale scale() const { return scale_; }

    // The framebuffer: what the window shows after the last idle, in device pixels.
    const OffscreenImage& picture() const { return picture_; }
    DrawContext& drawContext() { return context_; }

    // The background bitmap, or black without one.
    void draw(DrawContext& context) override;

    // WindowListener: the window's input, delivered inside idle().
    void mouseDown(int x, int y, unsigned state) override;
    void mouseUp(int x, int y, unsigned state) override;
    void mouseMoved(int x, int y, unsigned state) override;
    void wheel(int x, int y, float distance, unsigned state) override;
    bool keyDown(const KeyEvent& key) override;
    void filesDropped(int x, int y, const std::vector<std::string>& paths) override;
    void exposed(const PixelRect& area) override;
    void focusLost() override;

protected:
    // A press that no view takes (the bare background). Does nothing here.
    virtual void onBackgroundMouseDown(Point where, unsigned state);

private:
    void adopt(std::unique_ptr<View> view);
    void redraw();
    void redrawPopup();
    void releaseTracking();
    void notePointer(int x, int y, unsigned state);
    bool wheelAt(Point where, float distance, unsigned state);

    std::unique_ptr<NativeWindow> window_;
    std::vector<std::unique_ptr<View>> views_;
    std::shared_ptr<const Bitmap> background_;
    View* modalView_ = nullptr;
    View* focusView_ = nullptr;
    View* trackingView_ = nullptr;
    Point pointer_{-1, -1};
    unsigned pointerState_ = 0;
    bool dropEnabled_ = false;
    // While the windows' events are handed out, a pop-up that closes (or is
    // replaced) is only retired: its window or its own code may still be on
    // the stack. Retired pop-ups go at the end of the round.
    bool dispatching_ = false;
    struct RetiredPopup {
        std::unique_ptr<Popup> popup;
        std::unique_ptr<ScaledInput> input;
        std::unique_ptr<NativeWindow> window; // destroyed first: it calls into the pop-up
    };
    std::vector<RetiredPopup> retiredPopups_;
    std::vector<Rect> dirtyAreas_;

    Scale scale_;
    // The windows report device pixels; these turn them into the frame's.
    ScaledInput input_;
    std::unique_ptr<Popup> popup_;
    std::unique_ptr<ScaledInput> popupInput_;
    std::unique_ptr<NativeWindow> popupWindow_;
    std::unique_ptr<OffscreenImage> popupPicture_;

    OffscreenImage picture_;
    DrawContext context_;
};

} // namespace kit
