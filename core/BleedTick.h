#pragma once

#include <chrono>

// The pace of the bleeding: every dripping slot gets its chance to move once a tick. A recording
// shows each tick for the same time, so that it plays at the program's own pace.
inline constexpr std::chrono::milliseconds kBleedTick{100};
