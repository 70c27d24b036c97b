// A window of another program for the desktop tests: it shows the test pattern, and draws again
// whatever part of it the X server says has been uncovered, as the windows of most programs do.
// Its background is none, so that an uncovered part shows what covered it until it is drawn.
//
//   pattern_window X Y WIDTH HEIGHT
#include "TestPattern.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Rows a request carries: well below the smallest request size every X server takes.
constexpr int kRowsPerRequest = 32;

// WM_NORMAL_HINTS (ICCCM 4.1.2.3): the position and size are the user's, which a window manager
// keeps instead of placing the window itself, and the window's gravity is static: the window stays
// where it is on the screen and its frame goes around it.
constexpr std::uint32_t kUserPosition = 1;
constexpr std::uint32_t kUserSize = 2;
constexpr std::uint32_t kWindowGravity = 512;
constexpr std::uint32_t kStaticGravity = 10;
constexpr std::size_t kSizeHintsWords = 18;
constexpr std::size_t kGravityWord = 17;

void drawRows(xcb_connection_t *c, xcb_window_t window, xcb_gcontext_t gc,
              const std::vector<std::uint32_t> &pixels, int width, int top, int bottom,
              std::uint8_t depth)
{
    for (int row = top; row < bottom; row += kRowsPerRequest) {
        const int rows = std::min(kRowsPerRequest, bottom - row);
        const auto *data = reinterpret_cast<const std::uint8_t *>(
            pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width));
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(row), 0, depth,
                      static_cast<std::uint32_t>(width * rows * 4), data);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        return 2;
    }
    const int x = std::stoi(argv[1]);
    const int y = std::stoi(argv[2]);
    const int width = std::stoi(argv[3]);
    const int height = std::stoi(argv[4]);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::array<std::uint32_t, 2> values{XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values.data());
    std::array<std::uint32_t, kSizeHintsWords> hints{};
    hints[0] = kUserPosition | kUserSize | kWindowGravity;
    hints[1] = static_cast<std::uint32_t>(x);
    hints[2] = static_cast<std::uint32_t>(y);
    hints[3] = static_cast<std::uint32_t>(width);
    hints[4] = static_cast<std::uint32_t>(height);
    hints[kGravityWord] = kStaticGravity;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, kSizeHintsWords, hints.data());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels[static_cast<std::size_t>(row * width + column)] = testPatternPixel(column, row);
        }
    }
    xcb_map_window(c, window);
    xcb_flush(c);

    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_EXPOSE) {
            const auto *expose = reinterpret_cast<const xcb_expose_event_t *>(event);
            drawRows(c, window, gc, pixels, width, expose->y,
                     std::min(height, expose->y + expose->height), screen->root_depth);
            xcb_flush(c);
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
