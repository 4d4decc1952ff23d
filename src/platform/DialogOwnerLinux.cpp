/*
 * Climbs the X window tree one parent at a time, over a connection opened for the call and closed
 * on every return path. Each level costs up to two blocking round trips: a property test, then a
 * tree query. A failed lookup or an over-deep tree gives back the caller's window, not a
 * half-climbed ancestor.
 */
#include "platform/DialogOwnerLinux.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace platform {
namespace {

// xcb rather than Xlib: errors come back with each reply instead of through
// a process-wide handler that would interfere with the host's and the
// editor's own connections.
struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name, std::size_t length)
{
    // The 1 means only-if-exists: a name no client has interned gives no atom, and the climb then
    // goes by parents alone.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(length), name);
    ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool hasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // Asking for length 0 fetches just the type, which is None when the property is absent.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->type != XCB_ATOM_NONE;
}

} // namespace

std::uintptr_t managedTopLevelOf(std::uintptr_t window)
{
    // Window ids are 32 bits wide; the cast below would turn 0x100000005 into 5, a different
    // window.
    if (window == 0 || window > 0xffffffffu)
        return window;
    Connection connection(xcb_connect(nullptr, nullptr));
    // xcb_connect returns an object even on failure, so the error check is what detects a missing
    // display.
    if (!connection || xcb_connection_has_error(connection.get()) != 0)
        return window;

    static constexpr char wmStateName[] = "WM_STATE";
    const xcb_atom_t wmState = atomNamed(connection.get(), wmStateName, sizeof wmStateName - 1);

    xcb_window_t current = static_cast<xcb_window_t>(window);
    // A bound on the depth, so a tree that changes under us cannot keep us.
    for (int depth = 0; depth < 64; ++depth) {
        if (wmState != XCB_ATOM_NONE && hasProperty(connection.get(), current, wmState))
            return current;
        const xcb_query_tree_cookie_t cookie = xcb_query_tree(connection.get(), current);
        ReplyPointer<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection.get(), cookie, nullptr), &std::free);
        if (!tree)
            return window;
        // The root itself has no parent, so passing it in returns it.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return window;
}

} // namespace platform
