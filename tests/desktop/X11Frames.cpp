/*
 * Asks the X server about windows, frames, pointer and screen over Qt's own xcb connection. Most
 * functions send a request and wait at once for its reply, so each answer costs a round trip and
 * reflects the server's state at that moment. Without a connection or a reply they return false or
 * an empty value instead of failing. Requests that have no reply are flushed, since xcb otherwise
 * keeps them in its buffer.
 */
#include "X11Frames.h"

#include "capture/QtXcb.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Takes the first screen of the connection, the same one that screenImage and pointerPosition use.
xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 lets the server create the atom if no client has named it yet, so XCB_ATOM_NONE comes
    // back only when the request itself fails.
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

bool X11Frames::windowManagerRuns()
{
    xcb_connection_t *c = qtXcbConnection();
    if (!c) {
        return false;
    }
    // EWMH: the window manager sets _NET_SUPPORTING_WM_CHECK on the root window once it manages
    // the screen.
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, rootWindow(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                         0, 1),
        nullptr));
    // A missing property still brings a reply, with a value of length zero, so the reply alone is
    // not enough.
    return reply && xcb_get_property_value_length(reply.get()) > 0;
}

bool X11Frames::windowManagerFramesWindows()
{
    xcb_connection_t *c = qtXcbConnection();
    if (!c) {
        return false;
    }
    const xcb_window_t root = rootWindow(c);
    const xcb_window_t probe = xcb_generate_id(c);
    // With override-redirect at 0 the window manager may intercept the mapping; at 1 it would
    // leave the probe unframed for good.
    const std::uint32_t overrideRedirect[] = {0};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      overrideRedirect);
    xcb_map_window(c, probe);
    xcb_flush(c);
    bool framed = false;
    // A window manager that has taken over the screen frames a new window within moments.
    for (int attempt = 0; attempt < 100 && !framed; ++attempt) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr));
        // The probe starts as a child of the root, and framing gives it another parent. The loop
        // looks up to 100 times, 20 ms apart, so a false answer takes about two seconds.
        framed = tree && tree->parent != root;
        if (!framed) {
            ::usleep(20000);
        }
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return framed;
}

bool X11Frames::isFramed(const QWidget &window)
{
    // The window handle is null until the widget has a native window. Margins that are zero on all
    // four sides count as no frame.
    return window.windowHandle() && !window.windowHandle()->frameMargins().isNull();
}

QRect X11Frames::outerFrame(const QWidget &window)
{
    xcb_connection_t *c = qtXcbConnection();
    if (!c) {
        return {};
    }
    const xcb_window_t root = rootWindow(c);
    // Climbs from the window to its parent until the parent is the root. A window manager may nest
    // several windows around the client, so one step up need not reach the outermost.
    auto current = static_cast<xcb_window_t>(window.winId());
    for (;;) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree) {
            return {};
        }
        if (tree->parent == root) {
            break;
        }
        current = tree->parent;
    }
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, current), nullptr));
    if (!geometry) {
        return {};
    }
    // X gives width and height without the border, while x and y are the border's outer corner. A
    // window of 300 x 200 at (10, 20) with a border of 1 yields 302 x 202 at (10, 20).
    const int border = geometry->border_width;
    return {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border};
}

void X11Frames::askWindowManagerToClose(const QWidget &window)
{
    xcb_connection_t *c = qtXcbConnection();
    if (!c) {
        return;
    }
    // EWMH _NET_CLOSE_WINDOW, as a pager or the window manager's own close box sends it; the
    // window manager then asks the window to close through WM_DELETE_WINDOW.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // The data goes as five 32-bit values; the ones not set here stay zero from the
    // initialisation.
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = atom(c, "_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // the request comes from the user, through a tool
    // The event names the window to close but is sent to the root, where the redirect mask
    // delivers it to the window manager.
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

QImage X11Frames::screenImage()
{
    xcb_connection_t *c = qtXcbConnection();
    if (!c) {
        return {};
    }
    // The size of this screen is both what is asked for and what the reply must hold: 1024 x 768
    // pixels make 3145728 bytes.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const XcbReply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr));
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    // The test servers run at depth 24, whose pixels take 32 bits each, blue in the lowest byte:
    // Qt's RGB32 but for the unused top byte.
    if (!reply || reply->depth != 24 ||
        xcb_get_image_data_length(reply.get()) != width * height * 4) {
        return {};
    }
    QImage image(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32);
    // The first image only refers to the reply's memory, which does not outlast this function, so
    // the result needs pixels of its own.
    QImage copy = image.copy();
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(copy.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Sets the unused byte to opaque, so that pixels compare equal to QRgb colours:
            // 0x00cc0000 becomes 0xffcc0000.
            row[x] |= 0xff000000u;
        }
    }
    return copy;
}

QPoint X11Frames::windowOrigin(const QWidget &window)
{
    xcb_connection_t *c = qtXcbConnection();
    if (!c) {
        return {};
    }
    // Translates the window's own (0, 0) to root coordinates, which works however many frame
    // windows lie in between.
    const XcbReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, static_cast<xcb_window_t>(window.winId()), rootWindow(c), 0,
                                  0),
        nullptr));
    // A failed request also gives (0, 0), the same as a window at the screen's corner.
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

QPoint X11Frames::pointerPosition()
{
    xcb_connection_t *c = qtXcbConnection();
    if (!c) {
        return {};
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr));
    // The root coordinates are relative to the whole screen, whichever window the pointer is over.
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
}
