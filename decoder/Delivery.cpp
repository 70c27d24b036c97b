#include "decoder/Delivery.h"

#include "sandbox/HelperSandbox.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room beyond the buffers an offer counts: the stacks of the threads Qt converts images with,
// the heap's own overhead, the decoders' small tables.
constexpr std::uint64_t kAddressSpaceRoom = std::uint64_t{128} * 1024 * 1024;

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
    setHelperAddressSpace(baseAddressSpace_ + bytes + workingBytes + kAddressSpaceRoom);
    // Nothing to deliver, nothing to wait for: a preview that shows the size only.
    if (bytes == 0) {
        return {};
    }
    const Received answer = receiveMessage(socket_);
    const int fd = answer.fd;
    if (answer.status != Received::Status::Message ||
        answer.message.kind != HelperMessage::Kind::Memory || fd < 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw Ended();
    }
    struct stat status
    {};
    if (::fstat(fd, &status) != 0 || static_cast<std::size_t>(status.st_size) < bytes) {
        ::close(fd);
        throw Ended();
    }
    void *memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) {
        throw DecodeFailure(HelperMessage::Failure::TooLarge);
    }
    memory_ = memory;
    bytes_ = bytes;
    return {static_cast<std::uint32_t *>(memory),
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height)};
}

std::span<std::uint32_t> Delivery::receivePixels(std::uint64_t workingBytes)
{
    unmap();
    HelperMessage ready;
    ready.kind = HelperMessage::Kind::Size;
    if (!sendMessage(socket_, ready, -1)) {
        throw Ended();
    }
    const Received answer = receiveMessage(socket_);
    const int fd = answer.fd;
    struct stat status
    {};
    if (answer.status != Received::Status::Message ||
        answer.message.kind != HelperMessage::Kind::Memory || fd < 0 || ::fstat(fd, &status) != 0 ||
        status.st_size <= 0 || status.st_size % static_cast<off_t>(sizeof(std::uint32_t)) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw Ended();
    }
    const auto bytes = static_cast<std::size_t>(status.st_size);
    setHelperAddressSpace(baseAddressSpace_ + bytes + workingBytes + kAddressSpaceRoom);
    void *memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) {
        throw DecodeFailure(HelperMessage::Failure::TooLarge);
    }
    memory_ = memory;
    bytes_ = bytes;
    return {static_cast<std::uint32_t *>(memory), bytes / sizeof(std::uint32_t)};
}

void Delivery::done()
{
    unmap();
    HelperMessage message;
    message.kind = HelperMessage::Kind::Done;
    message.peakMemoryBytes = helperPeakMemory(status_);
    sendMessage(socket_, message, -1);
}

void Delivery::fail(HelperMessage::Failure failure)
{
    unmap();
    HelperMessage message;
    message.kind = HelperMessage::Kind::Failure;
    message.failure = failure;
    message.peakMemoryBytes = helperPeakMemory(status_);
    sendMessage(socket_, message, -1);
}

void Delivery::unmap()
{
    if (memory_) {
        ::munmap(memory_, bytes_);
        memory_ = nullptr;
        bytes_ = 0;
    }
}
