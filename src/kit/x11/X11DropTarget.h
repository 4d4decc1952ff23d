#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace kit {

struct DroppedFiles {
    int x = 0; // where they were dropped, in window pixels
    int y = 0;
    std::vector<std::string> paths;
};

// The receiving side of the XDND protocol for one window: file managers drag
// files onto it as a text/uri-list. The window announces itself with
// XdndAware; the source then sends client messages (enter, position, drop,
// leave) and, on the drop, hands the list over through the XdndSelection.
class X11DropTarget {
public:
    X11DropTarget(Display* display, Window window, Window root);

    // True when the message belonged to a drag.
    bool handleClientMessage(const XClientMessageEvent& message);
    // The dropped list arrived (or the source could not give it): the files,
    // when there are any. The source is told the outcome either way.
    std::optional<DroppedFiles> handleSelectionNotify(const XSelectionEvent& event);

private:
    enum AtomIndex {
        kAware, kEnter, kPosition, kStatus, kLeave, kDrop, kFinished,
        kSelection, kTypeList, kActionCopy, kUriList, kIncr, kDropProperty,
        kAtomCount
    };

    void enter(const XClientMessageEvent& message);
    void position(const XClientMessageEvent& message);
    void drop(const XClientMessageEvent& message);
    bool sourceOffersUriList(const XClientMessageEvent& enter) const;
    std::optional<std::string> takeDroppedText();
    void sendToSource(Atom type, long data1, long data2, long data3, long data4);
    void finish(bool accepted);

    Display* display_;
    Window window_;
    Window root_;
    Atom atoms_[kAtomCount] = {};

    Window source_ = None;
    int version_ = 0;
    bool acceptable_ = false;
    bool awaitingData_ = false;
    int rootX_ = 0;
    int rootY_ = 0;
};

} // namespace kit
