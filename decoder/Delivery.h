#pragma once

#include "core/UniqueFd.h"
#include "sandbox/HelperMessage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

// The helper's side of the conversation with the program (sandbox/HelperMessage.h): it offers a
// size, receives a pipe for the pixels, decodes into memory of its own and hands that to the
// pipe.
class Delivery
{
public:
    // Thrown when the program has ended the conversation: the helper has nothing left to do.
    class Ended : public std::runtime_error
    {
    public:
        Ended() : std::runtime_error("the program ended the conversation") {}
    };

    // baseAddressSpace: what the helper's address space held before it read a byte (its code,
    // libraries and heap), which every offer's limit builds on.
    // status: /proc/self/status, opened before confinement, for the helper's memory figures.
    Delivery(int socket, std::uint64_t baseAddressSpace, int status);
    ~Delivery();
    Delivery(const Delivery &) = delete;
    Delivery &operator=(const Delivery &) = delete;

    // Tells the program the picture's size and the size of the pixels to deliver, and waits for
    // its pipe for them: returns memory of the helper's own for width * height pixels, valid
    // until the next offer, which done() hands to the pipe. Empty when there are no pixels to
    // deliver. Throws Ended.
    //
    // From then on the helper's address space is bound to what this offer needs: the memory,
    // workingBytes more for the decoder's own buffers, and room for thread stacks and the heap. A
    // decoder whose header claimed a smaller picture than it then asks memory for fails at once,
    // as out of memory.
    std::span<std::uint32_t> offer(int pictureWidth, int pictureHeight, int width, int height,
                                   std::uint64_t workingBytes);
    // The pixels are in the memory last offered: hands them over.
    void done();
    void fail(HelperMessage::Failure failure);

private:
    // Memory of its own for pixels to deliver through the pipe.
    std::span<std::uint32_t> allocate(std::size_t bytes);
    void unmap();

    int socket_;
    std::uint64_t baseAddressSpace_;
    int status_;
    void *memory_ = nullptr;
    std::size_t bytes_ = 0;
    // Where the pixels go when they are done, and how many bytes of memory_ they are.
    UniqueFd pipe_;
    std::size_t delivered_ = 0;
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
