#pragma once

#include "core/UniqueFd.h"

#include <cstddef>
#include <initializer_list>
#include <span>

// A file in memory (memfd) that holds the parts one after another, named name where the system
// shows it (/proc/PID/fd). It is read through its descriptor, or its name under /proc/self/fd, as
// any file is. Invalid when the system has no memory for it.
UniqueFd memoryFileOf(const char *name, std::initializer_list<std::span<const std::byte>> parts);
