/*
 * Runs the receiving half of a file drag for one window as a small state machine driven by X
 * client messages. An enter message records the source, its protocol version and whether it offers
 * a uri-list; each position is answered with a status, and a drop asks for the data with
 * XConvertSelection. The data arrives later as a SelectionNotify, which handleSelectionNotify
 * turns into paths and window coordinates. The source window, version and last position are kept
 * between messages, so the order enter, position, drop, selection matters. The code sets no error
 * trap of its own; X11Window holds one around each call, because the source may vanish at any
 * moment.
 */
#include "kit/x11/X11DropTarget.h"

#include "kit/x11/FileUriList.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace kit {

namespace {

constexpr long kProtocolVersion = 5;
// Dropped lists beyond this are refused rather than read piecewise (INCR):
// it is thousands of file names, far more than anyone drops on a synth.
constexpr long kLargestListInWords = (1 << 20) / 4;

} // namespace

X11DropTarget::X11DropTarget(Display* display, Window window, Window root)
    : display_(display), window_(window), root_(root)
{
    // The order must match AtomIndex, since atoms_ is indexed by it. One XInternAtoms call fetches
    // them all in a single round trip.
    char* names[kAtomCount] = {
        const_cast<char*>("XdndAware"),      const_cast<char*>("XdndEnter"),
        const_cast<char*>("XdndPosition"),   const_cast<char*>("XdndStatus"),
        const_cast<char*>("XdndLeave"),      const_cast<char*>("XdndDrop"),
        const_cast<char*>("XdndFinished"),   const_cast<char*>("XdndSelection"),
        const_cast<char*>("XdndTypeList"),   const_cast<char*>("XdndActionCopy"),
        const_cast<char*>("text/uri-list"),  const_cast<char*>("INCR"),
        const_cast<char*>("KESTU_DROPPED_FILES"),
    };
    XInternAtoms(display_, names, kAtomCount, False, atoms_);

    // Xlib reads format 32 property data as an array of long, even where long has 64 bits, so this
    // must not become a 32-bit type.
    const long version = kProtocolVersion;
    XChangeProperty(display_, window_, atoms_[kAware], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

bool X11DropTarget::handleClientMessage(const XClientMessageEvent& message)
{
    if (message.format != 32)
        return false;
    const Atom type = message.message_type;
    if (type == atoms_[kEnter])
        enter(message);
    else if (type == atoms_[kPosition])
        position(message);
    else if (type == atoms_[kDrop])
        drop(message);
    else if (type == atoms_[kLeave]) {
        // Once a drop is awaiting its data, the source must be kept: finish still has to address
        // its answer to it.
        if (static_cast<Window>(message.data.l[0]) == source_ && !awaitingData_)
            source_ = None;
    } else
        return false;
    return true;
}

void X11DropTarget::enter(const XClientMessageEvent& message)
{
    // Set before sourceOffersUriList runs, which may read a property from this window.
    source_ = static_cast<Window>(message.data.l[0]);
    // The top byte holds the source's version, capped at ours: 0x05000001 gives version 5, with
    // the lowest bit saying that more than three types are offered.
    version_ = static_cast<int>(std::min<long>((message.data.l[1] >> 24) & 0xff, kProtocolVersion));
    acceptable_ = sourceOffersUriList(message);
    awaitingData_ = false;
}

bool X11DropTarget::sourceOffersUriList(const XClientMessageEvent& enter) const
{
    const Atom uriList = atoms_[kUriList];
    const bool moreThanThree = (enter.data.l[1] & 1) != 0;
    // Up to three types travel in the message itself, in l[2] to l[4]; a longer list is in the
    // source's XdndTypeList property.
    if (!moreThanThree)
        return std::find(&enter.data.l[2], &enter.data.l[5], static_cast<long>(uriList)) != &enter.data.l[5];

    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    bool offered = false;
    if (XGetWindowProperty(display_, source_, atoms_[kTypeList], 0, 1024, False, XA_ATOM, &actualType,
                           &actualFormat, &count, &bytesAfter, &data) == Success
        && data != nullptr) {
        if (actualType == XA_ATOM && actualFormat == 32) {
            const Atom* types = reinterpret_cast<const Atom*>(data);
            offered = std::find(types, types + count, uriList) != types + count;
        }
        XFree(data);
    }
    return offered;
}

void X11DropTarget::position(const XClientMessageEvent& message)
{
    if (static_cast<Window>(message.data.l[0]) != source_)
        return;
    // Both root coordinates share one word: 0x012C00C8 is x 300, y 200. They are kept because the
    // drop message brings no position.
    rootX_ = static_cast<int>((message.data.l[2] >> 16) & 0xffff);
    rootY_ = static_cast<int>(message.data.l[2] & 0xffff);
    // Bit 1: send every position, so the last one is where the drop lands.
    const long flags = acceptable_ ? 3 : 2;
    sendToSource(atoms_[kStatus], flags, 0, 0, acceptable_ ? static_cast<long>(atoms_[kActionCopy]) : None);
}

void X11DropTarget::drop(const XClientMessageEvent& message)
{
    if (static_cast<Window>(message.data.l[0]) != source_)
        return;
    if (!acceptable_) {
        finish(false);
        return;
    }
    // Version 0 sends no timestamp with the drop.
    const Time time = version_ >= 1 ? static_cast<Time>(message.data.l[2]) : CurrentTime;
    // Clears leftovers, so that what is read later can only come from this conversion.
    XDeleteProperty(display_, window_, atoms_[kDropProperty]);
    XConvertSelection(display_, atoms_[kSelection], atoms_[kUriList], atoms_[kDropProperty], window_, time);
    awaitingData_ = true;
}

std::optional<DroppedFiles> X11DropTarget::handleSelectionNotify(const XSelectionEvent& event)
{
    if (!awaitingData_ || event.selection != atoms_[kSelection])
        return std::nullopt;
    awaitingData_ = false;

    const std::optional<std::string> text = event.property == None ? std::nullopt : takeDroppedText();
    DroppedFiles files;
    if (text)
        files.paths = filePathsFromUriList(*text);
    // Sent even for an empty or unreadable list, so the source is not left waiting. It also clears
    // source_, so nothing after it may message the source.
    finish(!files.paths.empty());
    if (files.paths.empty())
        return std::nullopt;

    Window child = None;
    XTranslateCoordinates(display_, root_, window_, rootX_, rootY_, &files.x, &files.y, &child);
    return files;
}

std::optional<std::string> X11DropTarget::takeDroppedText()
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    // The limit counts 32-bit units: 262144 of them make 1 MiB. A longer list leaves bytesAfter
    // above 0 and is refused below.
    if (XGetWindowProperty(display_, window_, atoms_[kDropProperty], 0, kLargestListInWords, True,
                           AnyPropertyType, &actualType, &actualFormat, &count, &bytesAfter, &data)
            != Success
        || data == nullptr)
        return std::nullopt;

    std::optional<std::string> text;
    // INCR would hand the list over in pieces; only large lists take it.
    if (actualType != atoms_[kIncr] && actualFormat == 8 && bytesAfter == 0)
        text.emplace(reinterpret_cast<const char*>(data), count);
    XFree(data);
    // The read deletes the property only when it reached the end, so a list that was too long
    // would otherwise stay on the window.
    XDeleteProperty(display_, window_, atoms_[kDropProperty]);
    return text;
}

void X11DropTarget::sendToSource(Atom type, long data1, long data2, long data3, long data4)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display_;
    event.xclient.window = source_;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(window_);
    event.xclient.data.l[1] = data1;
    event.xclient.data.l[2] = data2;
    event.xclient.data.l[3] = data3;
    event.xclient.data.l[4] = data4;
    XSendEvent(display_, source_, False, NoEventMask, &event);
}

void X11DropTarget::finish(bool accepted)
{
    // Versions before 5 carry no outcome in XdndFinished.
    const bool withOutcome = version_ >= 5;
    sendToSource(atoms_[kFinished], withOutcome && accepted ? 1 : 0,
                 withOutcome && accepted ? static_cast<long>(atoms_[kActionCopy]) : None, 0, 0);
    // Later messages naming that window no longer match, until a new enter sets the source again.
    source_ = None;
    acceptable_ = false;
}

} // namespace kit
