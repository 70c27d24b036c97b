#pragma once

#include <string>
#include <string_view>

// The message with the first marker in it ("%s", "%d") replaced by value, as the user reads it. A
// message of several values is filled in from the first marker on; a value that may hold a marker
// of its own, such as a file name, goes in last. A message without the marker stays as it is.
inline std::string filledIn(std::string_view message, std::string_view marker,
                            std::string_view value)
{
    const std::size_t at = message.find(marker);
    if (at == std::string_view::npos) {
        return std::string(message);
    }
    std::string text;
    text.reserve(message.size() - marker.size() + value.size());
    text.append(message.substr(0, at)).append(value).append(message.substr(at + marker.size()));
    return text;
}
