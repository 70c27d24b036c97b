/*
 * Turns a decode request into the fixed-size message that crosses the socket, and back. Packing
 * shortens an overlong format name, while unpacking checks the message's fields before any of them
 * is copied into a request.
 */
#include "sandbox/DecodeRequest.h"

#include <algorithm>
#include <cstring>

HelperMessage DecodeRequest::message() const
{
    HelperMessage message;
    message.kind = HelperMessage::Kind::Request;
    // Keeps the last byte of the zeroed array free as terminator: a 20-character name is cut to
    // 15.
    const std::size_t length = std::min(format.size(), sizeof message.format - 1);
    std::memcpy(message.format, format.data(), length);
    message.purpose = static_cast<std::uint32_t>(purpose);
    message.side = side;
    message.maxSide = maxSide;
    message.memoryBytes = memoryBytes;
    message.pictureWidth = width;
    message.pictureHeight = height;
    return message;
}

std::optional<DecodeRequest> DecodeRequest::fromMessage(const HelperMessage &message)
{
    // The search stops at the array's end, so an unterminated name gives null.
    const auto *end =
        static_cast<const char *>(std::memchr(message.format, 0, sizeof message.format));
    if (message.kind != HelperMessage::Kind::Request || !end || end == message.format ||
        (message.purpose != static_cast<std::uint32_t>(Purpose::Picture) &&
         message.purpose != static_cast<std::uint32_t>(Purpose::Preview)) ||
        message.side < 0 || message.maxSide < 0 || message.pictureWidth < 0 ||
        message.pictureHeight < 0) {
        return std::nullopt;
    }
    DecodeRequest request;
    request.format.assign(message.format, end);
    // Only the two known values get past the check above.
    request.purpose = static_cast<Purpose>(message.purpose);
    request.side = message.side;
    request.maxSide = message.maxSide;
    request.memoryBytes = message.memoryBytes;
    request.width = message.pictureWidth;
    request.height = message.pictureHeight;
    return request;
}
