#include "capture/X11WindowFrames.h"

#include "capture/QtXcb.h"

#include <QWidget>
#include <memory>
#include <utility>

std::vector<std::uint32_t> X11WindowFrames::outerWindowsOf(const QList<QWidget *> &windows)
{
    std::vector<std::uint32_t> outer;
    xcb_connection_t *c = qtXcbConnection();
    if (!c) {
        return outer;
    }
    // Every window is asked about before any answer is awaited: one round trip for all of them.
    std::vector<std::pair<xcb_window_t, xcb_query_tree_cookie_t>> trees;
    for (const QWidget *window : windows) {
        if (window->isVisible() && window->internalWinId()) {
            const auto id = static_cast<xcb_window_t>(window->internalWinId());
            trees.emplace_back(id, xcb_query_tree(c, id));
        }
    }
    for (const auto &[window, cookie] : trees) {
        xcb_window_t current = window;
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
        // A window manager may nest its frame a few windows deep: the walk goes up to the root.
        while (tree && tree->parent != tree->root) {
            current = tree->parent;
            tree.reset(xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        }
        if (tree) {
            outer.push_back(current);
        }
    }
    return outer;
}

bool X11WindowFrames::noneShown(const std::vector<std::uint32_t> &outerWindows)
{
    xcb_connection_t *c = qtXcbConnection();
    if (!c) {
        return true;
    }
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(outerWindows.size());
    for (const std::uint32_t window : outerWindows) {
        cookies.push_back(xcb_get_window_attributes(c, window));
    }
    bool noneMapped = true;
    for (const xcb_get_window_attributes_cookie_t cookie : cookies) {
        // A window that is gone answers with an error instead, which counts as not shown.
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookie, nullptr));
        if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
            noneMapped = false;
        }
    }
    return noneMapped;
}
