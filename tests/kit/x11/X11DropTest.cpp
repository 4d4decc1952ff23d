// Files dragged onto the editor's window, from a drag source of the test's
// own that speaks XDND as file managers do.
#include "X11Fixture.h"

#include <X11/Xatom.h>

#include <string>

namespace kit::testing {
namespace {

using Kind = RecordingListener::Kind;

// Atom ids belong to the server, so a name gives the same id here and on the editor's connection.
// With False the atom is made if nobody has asked for the name yet, so the result is an id and not
// None.
Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// The source side of a drag on the host's connection: it owns the
// XdndSelection, sends enter, position and drop, answers the target's
// request for the data and notes the target's status and finish.
class FakeDragSource {
public:
    std::string data;
    // The one target that answer() serves. A test that offers something else sets it before the
    // drag, since requests for other targets are refused.
    Atom dataType;
    bool answerIncrementally = false;

    // note() sets these five results and nothing resets them, so a source is good for one drag: on
    // a second one the wait for statusSeen would end at once.
    bool statusSeen = false;
    bool accepted = false;
    Atom acceptedAction = None;
    bool finished = false;
    bool finishedAccepted = false;

    FakeDragSource(Display* display, Window target) : display_(display), target_(target)
    {
        dataType = atom(display_, "text/uri-list");
        // The window is never mapped. It is there to own the selection and to be the address the
        // target sends its messages to.
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        // A later source takes the selection over from an earlier one, so with several in one test
        // the newest answers.
        XSetSelectionOwner(display_, atom(display_, "XdndSelection"), window_, CurrentTime);
        // The editor asks on another connection, so the server must know the owner before any
        // message goes out.
        XSync(display_, False);
    }
    ~FakeDragSource() { XDestroyWindow(display_, window_); }

    void enter(const std::vector<Atom>& types)
    {
        // XDND puts the protocol version in the top byte, so 5 gives 0x05000000. Bit 0, set below,
        // tells the target to read the whole list from XdndTypeList.
        long flags = 5L << 24;
        if (types.size() > 3) {
            flags |= 1;
            // Xlib takes format 32 data as an array of longs, whatever their size, and Atom is an
            // unsigned long, so the vector's storage can be passed as it is. The property has to
            // be there before the message that points to it is sent.
            XChangeProperty(display_, window_, atom(display_, "XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
        }
        // Unused places stay 0, which is None. With more than three types the first three are
        // still sent here besides the property.
        long listed[3] = {0, 0, 0};
        for (std::size_t i = 0; i < types.size() && i < 3; ++i)
            listed[i] = static_cast<long>(types[i]);
        send("XdndEnter", flags, listed[0], listed[1], listed[2]);
    }
    void position(int rootX, int rootY)
    {
        // The point travels in root coordinates, x in the upper 16 bits and y in the lower: (30,
        // 40) becomes 30 * 65536 + 40 = 1966120. Both must be non-negative, as a negative y would
        // overwrite the half that holds x.
        send("XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
             static_cast<long>(atom(display_, "XdndActionCopy")));
    }
    void drop() { send("XdndDrop", 0, CurrentTime, 0, 0); }

    // The host's share of the idle: the target's answers and its request
    // for the data.
    void serve()
    {
        // XPending keeps XNextEvent from blocking when the queue is empty. Events of other kinds
        // are taken off the host's queue as well and dropped.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == SelectionRequest)
                answer(event.xselectionrequest);
            else if (event.type == ClientMessage && event.xclient.window == window_)
                note(event.xclient);
        }
    }

private:
    void send(const char* type, long data1, long data2, long data3, long data4)
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = target_;
        event.xclient.message_type = atom(display_, type);
        event.xclient.format = 32;
        // The first value of each message is the source's window, which tells the target where to
        // answer; callers fill only the other four.
        event.xclient.data.l[0] = static_cast<long>(window_);
        event.xclient.data.l[1] = data1;
        event.xclient.data.l[2] = data2;
        event.xclient.data.l[3] = data3;
        event.xclient.data.l[4] = data4;
        // With an empty event mask the server sends the event to the client that created the
        // target window, whatever that client selected.
        XSendEvent(display_, target_, False, NoEventMask, &event);
        // Once this returns the server has handled the message, so the editor's next idle call can
        // find it.
        XSync(display_, False);
    }

    void answer(const XSelectionRequestEvent& request)
    {
        XEvent reply = {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None stands for a refusal and is replaced only when the requested target is dataType.
        // The reply goes out either way, so the target is not left waiting.
        reply.xselection.property = None;
        if (request.target == dataType) {
            if (answerIncrementally) {
                // An INCR property announces a transfer in pieces and carries a size instead of
                // the data. No pieces ever follow here, so a target that waited for them would not
                // finish and dragAndDrop would time out. The size is a long because of format 32.
                const long size = static_cast<long>(data.size());
                XChangeProperty(display_, request.requestor, request.property, atom(display_, "INCR"), 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
            } else {
                // In format 8 the count is in bytes, without a terminating zero.
                XChangeProperty(display_, request.requestor, request.property, dataType, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            }
            reply.xselection.property = request.property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
        XSync(display_, False);
    }

    void note(const XClientMessageEvent& message)
    {
        if (message.message_type == atom(display_, "XdndStatus")) {
            statusSeen = true;
            // In XdndStatus bit 0 of the second value says whether a drop would be taken, and the
            // last value names the action.
            accepted = (message.data.l[1] & 1) != 0;
            acceptedAction = static_cast<Atom>(message.data.l[4]);
        } else if (message.message_type == atom(display_, "XdndFinished")) {
            finished = true;
            // From version 5 on, bit 0 here says whether the target took the data; it can be 0
            // even after an accepting status.
            finishedAccepted = (message.data.l[1] & 1) != 0;
        }
    }

    Display* display_;
    Window target_;
    Window window_;
};

class X11DropTest : public X11Fixture {
protected:
    // Drags onto the window at (x, y), drops, and idles until the source was
    // told the outcome.
    void dragAndDrop(FakeDragSource& source, const std::vector<Atom>& types, int x, int y)
    {
        // Positions are sent in root coordinates, while the tests give them relative to the
        // window.
        const auto [left, top] = host->rootPosition(windowId());
        source.enter(types);
        // A stop halfway comes first. XdndDrop carries no position, so the target has to keep the
        // latest one, and a target that kept the first would report (15, 20) for a drop at (30,
        // 40).
        source.position(left + x / 2, top + y / 2);
        source.position(left + x, top + y);
        // Source and editor take turns here: the idle call handles the messages and serve() reads
        // the answers. A failed assertion leaves only this helper, and the test goes on with its
        // own checks.
        ASSERT_TRUE(idleUntil([&] {
            source.serve();
            return source.statusSeen;
        }));
        // The drop is sent even after a refusing status, so the refusal tests also see how the
        // target finishes.
        source.drop();
        ASSERT_TRUE(idleUntil([&] {
            source.serve();
            return source.finished;
        }));
    }

    Atom uriList() const { return atom(host->display(), "text/uri-list"); }
};

TEST_F(X11DropTest, TheWindowSaysItTakesDrops)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    // Offset and length count 32-bit units, so one unit is read from the start.
    ASSERT_EQ(XGetWindowProperty(host->display(), windowId(), atom(host->display(), "XdndAware"), 0, 1, False,
                                 XA_ATOM, &type, &format, &count, &after, &value),
              Success);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(count, 1u);
    // Xlib hands format 32 values back as longs, hence the cast. The value is the highest XDND
    // version the window speaks.
    EXPECT_EQ(*reinterpret_cast<long*>(value), 5);
    XFree(value);
}

TEST_F(X11DropTest, DroppedFilesArriveDecodedWhereTheyWereDropped)
{
    // The escapes are decoded once: %25 gives a percent sign and %20 a space, so 100%25%20wet.fxb
    // becomes "100% wet.fxb". The comment line yields no path, and the localhost form counts as a
    // local file.
    FakeDragSource source(host->display(), windowId());
    source.data = "file:///tmp/my%20presets/warm%20pad.fxp\r\n"
                  "# a comment a file manager may add\r\n"
                  "file://localhost/tmp/100%25%20wet.fxb\r\n";
    dragAndDrop(source, {atom(host->display(), "text/plain"), uriList()}, 30, 40);

    EXPECT_TRUE(source.accepted);
    EXPECT_EQ(source.acceptedAction, atom(host->display(), "XdndActionCopy"));
    EXPECT_TRUE(source.finishedAccepted);
    ASSERT_EQ(listener.count(Kind::kDrop), 1);
    const auto* dropped = listener.last(Kind::kDrop);
    EXPECT_EQ(dropped->x, 30);
    EXPECT_EQ(dropped->y, 40);
    EXPECT_EQ(dropped->paths, (std::vector<std::string>{"/tmp/my presets/warm pad.fxp", "/tmp/100% wet.fxb"}));
}

TEST_F(X11DropTest, ASourceOfferingManyTypesListsThemInAProperty)
{
    FakeDragSource source(host->display(), windowId());
    source.data = "file:///a.fxb\n";
    Display* display = host->display();
    // The file list is the fourth type, so the message itself does not show it and the target
    // finds it only by reading XdndTypeList. The data also ends in a bare newline instead of CR
    // LF.
    dragAndDrop(source,
                {atom(display, "text/plain"), atom(display, "UTF8_STRING"), atom(display, "STRING"), uriList()}, 5, 6);
    EXPECT_TRUE(source.finishedAccepted);
    ASSERT_EQ(listener.count(Kind::kDrop), 1);
    EXPECT_EQ(listener.last(Kind::kDrop)->paths, std::vector<std::string>{"/a.fxb"});
}

TEST_F(X11DropTest, DragsWithoutFilesAreRefusedAndNothingIsDropped)
{
    FakeDragSource text(host->display(), windowId());
    text.data = "just words";
    text.dataType = atom(host->display(), "text/plain");
    // No file list is on offer, so the refusal already shows in the status.
    dragAndDrop(text, {text.dataType}, 30, 40);
    EXPECT_FALSE(text.accepted);
    EXPECT_FALSE(text.finishedAccepted);

    FakeDragSource web(host->display(), windowId());
    web.data = "https://example.org/a.fxp\r\n";
    dragAndDrop(web, {uriList()}, 30, 40);
    // The type is right, so the status accepts. Only the data shows that no local file is named,
    // and the finish then says no.
    EXPECT_TRUE(web.accepted);
    EXPECT_FALSE(web.finishedAccepted);

    // A list too large to come in one piece is refused, not waited for.
    FakeDragSource huge(host->display(), windowId());
    huge.data = "file:///a.fxp\r\n";
    huge.answerIncrementally = true;
    dragAndDrop(huge, {uriList()}, 30, 40);
    EXPECT_FALSE(huge.finishedAccepted);

    // Gives a late drop report time to arrive before the count is checked for zero.
    idleAWhile();
    EXPECT_EQ(listener.count(Kind::kDrop), 0);
}

} // namespace
} // namespace kit::testing
