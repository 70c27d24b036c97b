#pragma once

#include <optional>
#include <string>
#include <string_view>

// The kernel's text files under /proc (and /sys), read as proc(5) describes them.

// The whole text of such a file, or an empty text when it cannot be read.
std::string readProcFile(const char *path);

// The value of the "key:" line of a /proc text such as /proc/meminfo or /proc/self/status, with
// the blanks after the colon taken away; nothing when no line starts with the key.
std::optional<std::string_view> procField(std::string_view text, std::string_view key);
