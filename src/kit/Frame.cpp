#include "kit/Frame.h"

#include <algorithm>

namespace kit {

namespace {

constexpr unsigned kAnyButton = kLeftButton | kMiddleButton | kRightButton;

// Joins overlapping or touching areas until none overlap, so each pixel is
// drawn and shown once per idle.
void mergeAreas(std::vector<Rect>& areas)
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                // Growing one side by a pixel makes touching areas count as overlapping:
                // {0,0,10,10} and {10,0,20,10} share no pixel, but {-1,-1,11,11} reaches into the
                // second. The search restarts after each join, because the larger area may now
                // reach one that was already passed over.
                if (!areas[i].inset(-1, -1).intersects(areas[j])) continue;
                areas[i] = areas[i].united(areas[j]);
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                break;
            }
        }
    }
}

} // namespace

Frame::Frame(const Rect& size, Scale scale)
    : View(size), scale_(scale), input_(*this, scale),
      picture_(scale.toDevice(size.right), scale.toDevice(size.bottom), kBlack), context_(picture_, scale)
{
}

Frame::~Frame()
{
    // With the flag down, closePopup() destroys the pop-up instead of adding it to the list just
    // cleared.
    dispatching_ = false;
    retiredPopups_.clear();
    closePopup();
    removeAllViews();
}

bool Frame::open(void* parent)
{
    close();
    window_ = currentWindowFactory()(parent, scale_.toDevice(rect().width()), scale_.toDevice(rect().height()), input_);
    if (!window_) return false;
    invalidateAll();
    return true;
}

void Frame::close()
{
    closePopup();
    trackingView_ = nullptr;
    window_.reset();
}

void Frame::adopt(std::unique_ptr<View> view)
{
    if (!view) return;
    view->frame_ = this;
    view->setDirty();
    views_.push_back(std::move(view));
}

void Frame::removeAllViews()
{
    closePopup();
    // These pointers do not own their views, so they are cleared before the views go.
    // onFocusLost() is not called here.
    modalView_ = nullptr;
    focusView_ = nullptr;
    trackingView_ = nullptr;
    views_.clear();
    invalidateAll();
}

View* Frame::viewAt(Point where) const
{
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
        if ((*it)->isMouseEnabled() && (*it)->rect().contains(where)) return it->get();
    }
    return nullptr;
}

void Frame::setBackground(std::shared_ptr<const Bitmap> background)
{
    background_ = std::move(background);
    invalidateAll();
}

void Frame::setModalView(View* view)
{
    if (view == modalView_) return;
    // The old modal view was drawn on top; its area is repainted so that it falls back to its
    // place in the drawing order.
    if (modalView_) invalidate(modalView_->rect());
    modalView_ = view;
    if (modalView_) modalView_->setDirty();
}

void Frame::setFocusView(View* view)
{
    if (view == focusView_) return;
    View* previous = focusView_;
    // The field changes before onFocusLost() runs, so the callback already sees the new focus
    // view, and a nested call with that same view returns at once.
    focusView_ = view;
    if (previous) previous->onFocusLost();
    if (focusView_ && window_) window_->takeKeyboardFocus();
}

bool Frame::onDrop(const std::vector<std::string>&, Point) { return false; }

void Frame::onBackgroundMouseDown(Point, unsigned) {}

void Frame::invalidate(const Rect& area)
{
    const Rect inside = area.intersection(rect());
    if (!inside.isEmpty()) dirtyAreas_.push_back(inside);
}

void Frame::idle()
{
    if (dispatching_) {
        // Called again from inside an event (a listener waiting for a dialog
        // keeps the picture alive): draw, but hand out no events meanwhile.
        redraw();
        redrawPopup();
        return;
    }
    // A window system may hand out every window's events in the first call
    // (X11 reads one connection); the pop-up's call then finds none.
    dispatching_ = true;
    if (window_) window_->processEvents();
    if (popupWindow_) popupWindow_->processEvents();
    dispatching_ = false;
    retiredPopups_.clear();
    // A pop-up that closed itself during its events is still held in popup_. dispatching_ is false
    // by now, so it is destroyed here, with none of its event calls left on the stack.
    if (popup_ && popup_->isClosed()) closePopup();
    redraw();
    redrawPopup();
}

void Frame::redraw()
{
    for (const auto& view : views_) {
        if (view->isDirty()) dirtyAreas_.push_back(view->rect().intersection(rect()));
    }
    std::erase_if(dirtyAreas_, [](const Rect& r) { return r.isEmpty(); });
    if (dirtyAreas_.empty()) return;
    mergeAreas(dirtyAreas_);

    for (const Rect& area : dirtyAreas_) {
        context_.setClip(area);
        draw(context_);
        for (const auto& view : views_) {
            if (view.get() != modalView_ && view->rect().intersects(area)) view->draw(context_);
        }
        if (modalView_ && modalView_->rect().intersects(area)) modalView_->draw(context_);
    }
    context_.resetClip();
    for (const auto& view : views_) view->setDirty(false);
    setDirty(false);

    if (window_) {
        for (const Rect& area : dirtyAreas_)
            window_->show(picture_.view(), scale_.toDevice(area).intersection(picture_.bounds()).toPixelRect());
    }
    dirtyAreas_.clear();
}

void Frame::draw(DrawContext& context)
{
    if (background_)
        context.drawBitmap(*background_, rect());
    else
        context.fillRect(rect(), kBlack);
}

bool Frame::openPopup(std::unique_ptr<Popup> popup, Point at)
{
    closePopup();
    if (!popup || !window_) return false;
    auto input = std::make_unique<ScaledInput>(*popup, scale_);
    const Point corner = scale_.toDevice(at);
    const int width = scale_.toDevice(popup->width());
    const int height = scale_.toDevice(popup->height());
    auto window = window_->openPopup(corner.x, corner.y, width, height, *input);
    if (!window) return false;
    popupPicture_ = std::make_unique<OffscreenImage>(width, height);
    popup->setDirty();
    popup_ = std::move(popup);
    popupInput_ = std::move(input);
    popupWindow_ = std::move(window);
    return true;
}

void Frame::closePopup()
{
    if (!popup_) return;
    popup_->close();
    if (dispatching_) {
        retiredPopups_.push_back({std::move(popup_), std::move(popupInput_), std::move(popupWindow_)});
    } else {
        popupWindow_.reset();
        popupInput_.reset();
        popup_.reset();
    }
    popupPicture_.reset();
}

void Frame::redrawPopup()
{
    if (!popup_ || !popup_->isDirty() || !popupWindow_) return;
    DrawContext context(*popupPicture_, scale_);
    popup_->draw(context);
    popup_->setDirty(false);
    popupWindow_->show(popupPicture_->view(), popupPicture_->bounds().toPixelRect());
}

void Frame::releaseTracking()
{
    trackingView_ = nullptr;
    if (window_) window_->captureMouse(false);
}

void Frame::notePointer(int x, int y, unsigned state)
{
    pointer_ = {x, y};
    pointerState_ = state;
}

void Frame::mouseDown(int x, int y, unsigned state)
{
    notePointer(x, y, state);
    const Point where{x, y};
    if (popup_) {
        // A click beside an open pop-up only closes it.
        closePopup();
        return;
    }
    if (trackingView_) {
        // The release of the last press never came (another window took it).
        View* tracking = trackingView_;
        releaseTracking();
        tracking->onMouseUp(where, state & ~kAnyButton);
    }
    View* target = nullptr;
    if (modalView_)
        target = modalView_->isMouseEnabled() && modalView_->rect().contains(where) ? modalView_ : nullptr;
    else
        target = viewAt(where);
    if (focusView_ && focusView_ != target) setFocusView(nullptr);
    if (!target) {
        if (!modalView_) onBackgroundMouseDown(where, state);
        return;
    }
    if (target->onMouseDown(where, state) == MouseResponse::kTrack) {
        trackingView_ = target;
        if (window_) window_->captureMouse(true);
    }
}

void Frame::mouseUp(int x, int y, unsigned state)
{
    notePointer(x, y, state);
    if (!trackingView_) return;
    // The view is copied first because releaseTracking() clears the field. Tracking has ended
    // before the handler runs, and the release of any button ends it.
    View* tracking = trackingView_;
    releaseTracking();
    tracking->onMouseUp({x, y}, state);
}

void Frame::mouseMoved(int x, int y, unsigned state)
{
    notePointer(x, y, state);
    if (trackingView_) trackingView_->onMouseMoved({x, y}, state);
}

void Frame::wheel(int x, int y, float distance, unsigned state)
{
    notePointer(x, y, state);
    wheelAt({x, y}, distance, state);
}

// Before the first mouse event the pointer is at (-1, -1), so a view lying inside the frame is not
// hit.
bool Frame::wheelAtPointer(float distance) { return wheelAt(pointer_, distance, pointerState_); }

bool Frame::wheelAt(Point where, float distance, unsigned state)
{
    if (popup_) return false;
    View* target = modalView_ ? modalView_ : viewAt(where);
    return target && target->onWheel(where, distance, state);
}

bool Frame::keyDown(const KeyEvent& key)
{
    if (popup_) return popup_->keyDown(key);
    if (focusView_) return focusView_->onKeyDown(key);
    return false;
}

void Frame::filesDropped(int x, int y, const std::vector<std::string>& paths)
{
    if (dropEnabled_ && !paths.empty()) onDrop(paths, {x, y});
}

void Frame::exposed(const PixelRect& area) { invalidate(Rect::from(area)); }

void Frame::focusLost() { setFocusView(nullptr); }

} // namespace kit
