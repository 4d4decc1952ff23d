#include "platform/DialogPlacementLinux.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace platform {
namespace {

// xcb rather than Xlib: errors come back with each reply instead of through
// a process-wide handler that would interfere with the host's and the
// editor's own connections.
template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

// With onlyIfExists, a name no client has used yet gives XCB_ATOM_NONE.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name, bool onlyIfExists = true)
{
    const auto cookie = xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                        static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    auto reply = owned(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool hasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    auto reply = owned(xcb_get_property_reply(connection, cookie, nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

std::uintptr_t topLevelOf(xcb_connection_t* connection, std::uintptr_t window)
{
    const xcb_atom_t wmState = atomNamed(connection, "WM_STATE");
    xcb_window_t current = static_cast<xcb_window_t>(window);
    // A bound on the depth, so a tree that changes under us cannot keep us.
    for (int depth = 0; depth < 64; ++depth) {
        if (wmState != XCB_ATOM_NONE && hasProperty(connection, current, wmState))
            return current;
        auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr));
        if (!tree)
            return window;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return window;
}

// X resource ids have 29 bits; anything else would make a dialog program
// refuse to start.
bool validWindowId(std::uintptr_t window)
{
    return window != 0 && window <= 0x1fffffffu;
}

} // namespace

struct DialogPlacement::Connection {
    xcb_connection_t* handle = nullptr;
    xcb_window_t root = 0;
    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
    xcb_atom_t processId = XCB_ATOM_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;

    ~Connection() { xcb_disconnect(handle); }
};

DialogPlacement::DialogPlacement(std::uintptr_t ownerWindow)
{
    if (!validWindowId(ownerWindow))
        return;
    owner_ = topLevel_ = ownerWindow;
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->handle = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection->handle) != 0)
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->handle));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return;
    connection->root = screens.data->root;
    connection->screenWidth = screens.data->width_in_pixels;
    connection->screenHeight = screens.data->height_in_pixels;
    // The dialog program may be the first client to set it.
    connection->processId = atomNamed(connection->handle, "_NET_WM_PID", false);
    connection->clientList = atomNamed(connection->handle, "_NET_CLIENT_LIST");
    connection->frameExtents = atomNamed(connection->handle, "_NET_FRAME_EXTENTS");
    topLevel_ = topLevelOf(connection->handle, ownerWindow);
    connection_ = std::move(connection);
}

DialogPlacement::~DialogPlacement() = default;

void DialogPlacement::update(pid_t dialogProcess)
{
    if (placedProcess_ == dialogProcess || !connection_ || connection_->processId == XCB_ATOM_NONE)
        return;
    xcb_connection_t* c = connection_->handle;

    // The candidates: the window manager's list of the windows it manages,
    // or, without a window manager, the root's children.
    std::vector<xcb_window_t> candidates;
    if (connection_->clientList != XCB_ATOM_NONE) {
        auto list = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, connection_->root, connection_->clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr));
        if (list && list->format == 32) {
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
            candidates.assign(windows, windows + xcb_get_property_value_length(list.get()) / 4);
        }
    }
    if (candidates.empty()) {
        auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, connection_->root), nullptr));
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        candidates.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }

    // One round trip for all of them.
    std::vector<xcb_get_property_cookie_t> processCookies;
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    for (const xcb_window_t window : candidates) {
        processCookies.push_back(xcb_get_property(c, 0, window, connection_->processId, XCB_ATOM_CARDINAL, 0, 1));
        attributeCookies.push_back(xcb_get_window_attributes(c, window));
    }
    xcb_window_t dialog = XCB_WINDOW_NONE;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto process = owned(xcb_get_property_reply(c, processCookies[i], nullptr));
        auto attributes = owned(xcb_get_window_attributes_reply(c, attributeCookies[i], nullptr));
        const bool ours = process && xcb_get_property_value_length(process.get()) == 4
                          && *static_cast<const std::uint32_t*>(xcb_get_property_value(process.get()))
                                 == static_cast<std::uint32_t>(dialogProcess);
        if (dialog == XCB_WINDOW_NONE && ours && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            dialog = candidates[i];
    }
    if (dialog == XCB_WINDOW_NONE)
        return;
    placedProcess_ = dialogProcess;

    const auto ownerWindow = static_cast<xcb_window_t>(owner_);
    const auto ownerTop = static_cast<xcb_window_t>(topLevel_);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerTop);

    auto ownerSize = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, ownerWindow), nullptr));
    auto ownerPosition = owned(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, ownerWindow, connection_->root, 0, 0), nullptr));
    auto dialogSize = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, dialog), nullptr));
    if (ownerSize && ownerPosition && dialogSize) {
        // The window manager's frame counts as part of the dialog, as the
        // title bar does on other systems; the position asked for is the
        // frame's (north-west gravity).
        int width = dialogSize->width;
        int height = dialogSize->height;
        if (connection_->frameExtents != XCB_ATOM_NONE) {
            auto extents = owned(xcb_get_property_reply(
                c, xcb_get_property(c, 0, dialog, connection_->frameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
            if (extents && xcb_get_property_value_length(extents.get()) == 16) {
                const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(extents.get()));
                width += static_cast<int>(std::min<std::uint32_t>(sides[0] + sides[1], 1000));
                height += static_cast<int>(std::min<std::uint32_t>(sides[2] + sides[3], 1000));
            }
        }
        // As the system's own dialog is placed: centred over the owner,
        // divisions rounded toward zero; kept on the screen.
        int x = ownerPosition->dst_x + ownerSize->width / 2 - width / 2;
        int y = ownerPosition->dst_y + ownerSize->height / 2 - height / 2;
        x = std::max(0, std::min(x, connection_->screenWidth - width));
        y = std::max(0, std::min(y, connection_->screenHeight - height));
        const std::uint32_t position[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
        xcb_configure_window(c, dialog, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    }
    xcb_flush(c);
}

} // namespace platform
