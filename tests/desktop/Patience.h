#pragma once

// How long a desktop test waits for a display server, a window manager or a compositor to answer,
// in milliseconds. A passing run never waits that long; only a broken one does, and then fails.
inline constexpr int kPatience = 30000;
