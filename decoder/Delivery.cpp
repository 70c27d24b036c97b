#include "decoder/Delivery.h"

#include "sandbox/HelperSandbox.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Room beyond the buffers an offer counts: the stacks of the threads Qt converts images with,
// the heap's own overhead, the decoders' small tables.
constexpr std::uint64_t kAddressSpaceRoom = std::uint64_t{128} * 1024 * 1024;
constexpr std::size_t kHugePageSize = std::size_t{2} * 1024 * 1024;

// Hands the bytes to the pipe, which the program empties as they come; false when the program has
// gone or closed it. vmsplice() lends the pipe the pages themselves, and the program's read is the
// one copy; plain writes, where it is refused, copy them twice.
bool writeAll(int pipe, const void *data, std::size_t bytes)
{
    auto *at = static_cast<char *>(const_cast<void *>(data));
    bool splice = true;
    while (bytes > 0) {
        iovec piece{at, bytes};
        const ssize_t wrote = splice ? ::vmsplice(pipe, &piece, 1, 0) : ::write(pipe, at, bytes);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0 && splice && errno != EPIPE) {
            splice = false;
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        at += wrote;
        bytes -= static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace

Delivery::Delivery(int socket, std::uint64_t baseAddressSpace, int status)
    : socket_(socket), baseAddressSpace_(baseAddressSpace), status_(status)
{}

Delivery::~Delivery()
{
    unmap();
}

std::span<std::uint32_t> Delivery::offer(int pictureWidth, int pictureHeight, int width, int height,
                                         std::uint64_t workingBytes)
{
    unmap();
    HelperMessage size;
    size.kind = HelperMessage::Kind::Size;
    size.pictureWidth = pictureWidth;
    size.pictureHeight = pictureHeight;
    size.width = width;
    size.height = height;
    if (!sendMessage(socket_, size, -1)) {
        throw Ended();
    }
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(std::uint32_t);
    // Nothing to deliver, nothing to wait for: a preview that shows the size only. Otherwise the
    // memory may start on any byte of a huge page.
    setHelperAddressSpace(baseAddressSpace_ + (bytes > 0 ? bytes + kHugePageSize : 0) +
                          workingBytes + kAddressSpaceRoom);
    if (bytes == 0) {
        return {};
    }
    Received answer = receiveMessage(socket_);
    struct stat status
    {};
    // The pixels go into a pipe, and nothing else.
    if (answer.status != Received::Status::Message ||
        answer.message.kind != HelperMessage::Kind::Memory || !answer.fd.valid() ||
        ::fstat(answer.fd.get(), &status) != 0 || !S_ISFIFO(status.st_mode)) {
        throw Ended();
    }
    pipe_ = std::move(answer.fd);
    return allocate(bytes);
}

std::span<std::uint32_t> Delivery::allocate(std::size_t bytes)
{
    // Whole huge pages from a huge page's boundary: the decoder's first touch of the picture then
    // costs a fault per 2 MiB instead of one per 4 KiB.
    const std::size_t rounded = (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    const std::size_t reserved = rounded + kHugePageSize;
    void *memory =
        ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw DecodeFailure(HelperMessage::Failure::TooLarge);
    }
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (start + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    if (aligned > start) {
        ::munmap(memory, aligned - start);
    }
    const std::size_t tail = (start + reserved) - (aligned + rounded);
    if (tail > 0) {
        ::munmap(reinterpret_cast<void *>(aligned + rounded), tail);
    }
    ::madvise(reinterpret_cast<void *>(aligned), rounded, MADV_HUGEPAGE);
    memory_ = reinterpret_cast<void *>(aligned);
    bytes_ = rounded;
    delivered_ = bytes;
    return {reinterpret_cast<std::uint32_t *>(aligned), bytes / sizeof(std::uint32_t)};
}

void Delivery::done()
{
    if (pipe_.valid() && !writeAll(pipe_.get(), memory_, delivered_)) {
        throw Ended();
    }
    unmap();
    HelperMessage message;
    message.kind = HelperMessage::Kind::Done;
    const HelperFigures figures = helperFigures(status_);
    message.peakMemoryBytes = figures.peakMemoryBytes;
    message.threads = figures.threads;
    sendMessage(socket_, message, -1);
}

void Delivery::fail(HelperMessage::Failure failure)
{
    unmap();
    HelperMessage message;
    message.kind = HelperMessage::Kind::Failure;
    message.failure = failure;
    const HelperFigures figures = helperFigures(status_);
    message.peakMemoryBytes = figures.peakMemoryBytes;
    message.threads = figures.threads;
    sendMessage(socket_, message, -1);
}

void Delivery::unmap()
{
    if (memory_) {
        ::munmap(memory_, bytes_);
        memory_ = nullptr;
        bytes_ = 0;
        delivered_ = 0;
    }
    pipe_.reset();
}
