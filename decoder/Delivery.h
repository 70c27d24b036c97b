#pragma once

#include "sandbox/HelperMessage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

// The helper's side of the conversation with the program (sandbox/HelperMessage.h): it offers a
// size, receives memory for the pixels, and says when they are there.
class Delivery
{
public:
    // Thrown when the program has ended the conversation: the helper has nothing left to do.
    class Ended : public std::runtime_error
    {
    public:
        Ended() : std::runtime_error("the program ended the conversation") {}
    };

    explicit Delivery(int socket);
    ~Delivery();
    Delivery(const Delivery &) = delete;
    Delivery &operator=(const Delivery &) = delete;

    // Tells the program the picture's size and the size of the pixels to deliver, and waits for
    // memory for them: width * height pixels, mapped here, which stay valid until the next offer.
    // Empty when there are no pixels to deliver. Throws Ended.
    std::span<std::uint32_t> offer(int pictureWidth, int pictureHeight, int width, int height);
    // The pixels are in the memory last received.
    void done();
    void fail(HelperMessage::Failure failure);

private:
    void unmap();

    int socket_;
    void *memory_ = nullptr;
    std::size_t bytes_ = 0;
};

// A failure with what the program is told of it.
class DecodeFailure : public std::runtime_error
{
public:
    explicit DecodeFailure(HelperMessage::Failure failure)
        : std::runtime_error("decoding failed"), failure_(failure)
    {}
    HelperMessage::Failure failure() const { return failure_; }

private:
    HelperMessage::Failure failure_;
};
