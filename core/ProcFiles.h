#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

// The kernel's text files under /proc (and /sys), read as proc(5) describes them.

// The whole text of such a file, or an empty text when it cannot be read.
inline std::string readProcFile(const char *path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The value of the "key:" line of a /proc text such as /proc/meminfo or /proc/self/status, with
// the blanks after the colon taken away; nothing when no line starts with the key.
inline std::optional<std::string_view> procField(std::string_view text, std::string_view key)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key) || line.substr(key.size(), 1) != ":") {
            continue;
        }
        line.remove_prefix(key.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        return line;
    }
    return std::nullopt;
}
