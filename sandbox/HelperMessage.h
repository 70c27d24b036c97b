#pragma once

#include "core/UniqueFd.h"

#include <cstdint>
#include <optional>

// One message between the program and a helper that decodes a picture for it, sent over a socket
// pair of datagrams (SOCK_SEQPACKET), so that each arrives whole or not at all. Both ends are
// built from the same sources and run on the same machine: the message is sent as it lies in
// memory.
//
// The conversation, for a picture or a preview:
//   program: Request  what to decode (DecodeRequest.h), with the file, open for reading. A helper
//                     may have been started well before, and waits for it.
//   helper:  Size     the picture's size (upright), and the size of the pixels it will deliver:
//                     the picture's own, a thumbnail's, or none (a preview that shows the size
//                     only)
//   program: Memory   with the writing end of a pipe for those pixels, once its limits allow
//                     them and it holds memory for them; or it ends the helper. Not sent when
//                     there are no pixels to deliver.
//   helper:  Size     again, only when decoding found another size than the header said; the
//                     program answers with a new Memory or ends the helper
//   helper:  Done     the pixels have gone into the pipe, 0xffRRGGBB, top-down, without padding,
//                     before this message
// or, at any point, Failure with what went wrong. Pixels the program has already, to be converted
// through a colour profile, go the same way: the file of the request holds the profile and the
// pixels, and the helper delivers them converted.
struct HelperMessage
{
    enum class Kind : std::uint32_t
    {
        Size = 1,
        Memory = 2,
        Done = 3,
        Failure = 4,
        Request = 5,
    };

    // Why a helper gave up.
    enum class Failure : std::uint32_t
    {
        // The decoder could not make a picture of the bytes.
        CannotRead = 1,
        // The picture needs more memory than the helper was given.
        TooLarge = 2,
        // The picture makes its decoder work far beyond what a picture of its size needs.
        TooMuchWork = 3,
    };

    Kind kind = Kind::Failure;
    // Size, and Request for pixels to convert: the picture's size.
    std::int32_t pictureWidth = 0;
    std::int32_t pictureHeight = 0;
    // The pixels to be delivered; 0 x 0 when there are none.
    std::int32_t width = 0;
    std::int32_t height = 0;
    Failure failure = Failure::CannotRead;
    // Done and Failure: the most memory the helper held at once, in bytes, and its threads
    // (HelperSandbox.h).
    std::uint64_t peakMemoryBytes = 0;
    std::uint32_t threads = 0;
    // Request: the fields of a DecodeRequest, the format's name ending in a zero byte.
    char format[16] = {};
    std::uint32_t purpose = 0;
    std::int32_t side = 0;
    std::int64_t maxSide = 0;
    std::uint64_t memoryBytes = 0;
};

// Sends the message, with a file descriptor for Memory and Request (fd is otherwise ignored). False
// when the other end has gone.
bool sendMessage(int socket, const HelperMessage &message, int fd = -1);

// What receiving gave.
struct Received
{
    enum class Status
    {
        Message,
        // A non-blocking socket had nothing yet.
        Nothing,
        // The other end has gone, or sent something that is not a message: a message of another
        // size, or one that brought more than one descriptor.
        Closed,
    };
    Status status = Status::Closed;
    HelperMessage message;
    // The descriptor that came with the message, if one did.
    UniqueFd fd;
};

// Receives the next message. Every descriptor that comes with anything but a message and its one
// descriptor is closed at once, so that the other end cannot fill this process with them.
Received receiveMessage(int socket);
