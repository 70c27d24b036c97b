#pragma once

#include <QList>
#include <cstdint>
#include <vector>

class QWidget;

// The program's windows as the X server shows them. A window manager puts each window into a frame
// of its own, and unmaps the frame only once it has seen the window go: until then, the frame and
// what it held stay on the screen.
namespace X11WindowFrames {

// The outermost window on the screen of each of windows that is mapped: its ancestor just below
// the root window, the window manager's frame, or the window itself where nothing frames it. Empty
// where the program does not talk to an X server.
std::vector<std::uint32_t> outerWindowsOf(const QList<QWidget *> &windows);

// Whether none of these windows is on the screen any more: each is unmapped, or gone.
bool noneShown(const std::vector<std::uint32_t> &outerWindows);

} // namespace X11WindowFrames
