/*
 * Checks, row by row, which capture method is chosen for a platform and a session type. Both are
 * passed as strings, so the test itself reads no environment and needs no such desktop. For xcb
 * the session type decides: wayland leads to the portal, x11 or an empty type to the X server.
 */
#include "capture/ScreenCapture.h"

#include "tests/support/RowName.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace {

struct MethodRow
{
    // Becomes part of the test's name, where gtest takes only letters, digits and underscores and
    // no name twice.
    std::string name;
    const char *platform;    // Qt's name of its platform
    const char *sessionType; // XDG_SESSION_TYPE
    ScreenCapture::Method method;
};

const MethodRow kMethods[] = {
    {"X11ClientOfAnX11Desktop", "xcb", "x11", ScreenCapture::Method::XServer},
    {"X11ClientWithoutASessionType", "xcb", "", ScreenCapture::Method::XServer},
    // Xwayland shows an X11 client the other X11 clients' windows only.
    {"X11ClientOfAWaylandDesktop", "xcb", "wayland", ScreenCapture::Method::Portal},
    {"WaylandClient", "wayland", "wayland", ScreenCapture::Method::Portal},
    {"WaylandClientThroughEgl", "wayland-egl", "", ScreenCapture::Method::Portal},
    {"Offscreen", "offscreen", "", ScreenCapture::Method::None},
    {"FrameBuffer", "linuxfb", "tty", ScreenCapture::Method::None},
};

class ScreenCaptureMethod : public testing::TestWithParam<MethodRow>
{};

TEST_P(ScreenCaptureMethod, FitsThePlatformAndTheSession)
{
    const MethodRow &row = GetParam();
    EXPECT_EQ(ScreenCapture::methodFor(QString::fromLatin1(row.platform),
                                       QString::fromLatin1(row.sessionType)),
              row.method);
}

INSTANTIATE_TEST_SUITE_P(Platforms, ScreenCaptureMethod, testing::ValuesIn(kMethods), RowName());

} // namespace
