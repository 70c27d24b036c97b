#pragma once

#include <string>
#include <string_view>

// The message with the first marker in it ("%s", "%d") replaced by value, as the user reads it. A
// message of several values is filled in from the first marker on; a value that may hold a marker
// of its own, such as a file name, goes in last. A message without the marker stays as it is.
inline std::string filledIn(std::string_view message, std::string_view marker,
                            std::string_view value)
{
    std::string text(message);
    const std::size_t at = text.find(marker);
    if (at != std::string::npos) {
        text.replace(at, marker.size(), value);
    }
    return text;
}
