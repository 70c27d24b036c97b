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
    HelperMessage size;
    size.kind = HelperMessage::Kind::Size;
    size.pictureWidth = pictureWidth;
    size.pictureHeight = pictureHeight;
    size.width = width;
    size.height = height;
    return exchange(size,
                    static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                        sizeof(std::uint32_t),
                    workingBytes);
}

std::span<std::uint32_t> Delivery::receivePixels(std::uint64_t workingBytes)
{
    HelperMessage ready;
    ready.kind = HelperMessage::Kind::Size;
    return exchange(ready, std::nullopt, workingBytes);
}

std::span<std::uint32_t> Delivery::exchange(const HelperMessage &size,
                                            std::optional<std::size_t> bytes,
                                            std::uint64_t workingBytes)
{
    unmap();
    if (!sendMessage(socket_, size, -1)) {
        throw Ended();
    }
    const auto bindAddressSpace = [&](std::size_t mapped) {
        setHelperAddressSpace(baseAddressSpace_ + mapped + workingBytes + kAddressSpaceRoom);
    };
    // Nothing to deliver, nothing to wait for: a preview that shows the size only.
    if (bytes == 0u) {
        bindAddressSpace(0);
        return {};
    }
    if (bytes) {
        bindAddressSpace(*bytes);
    }
    const Received answer = receiveMessage(socket_);
    const int fd = answer.fd;
    struct stat status
    {};
    if (answer.status != Received::Status::Message ||
        answer.message.kind != HelperMessage::Kind::Memory || fd < 0 || ::fstat(fd, &status) != 0 ||
        status.st_size <= 0 || static_cast<std::size_t>(status.st_size) < bytes.value_or(0) ||
        status.st_size % static_cast<off_t>(sizeof(std::uint32_t)) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw Ended();
    }
    // Pixels the program has already fill the whole memory file it sends.
    const std::size_t mapped = bytes.value_or(static_cast<std::size_t>(status.st_size));
    if (!bytes) {
        bindAddressSpace(mapped);
    }
    // MAP_POPULATE: the whole picture is about to be written, and the pages come in one go
    // instead of a fault for each, which costs several times more on a virtual machine.
    void *memory =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) {
        throw DecodeFailure(HelperMessage::Failure::TooLarge);
    }
    memory_ = memory;
    bytes_ = mapped;
    return {static_cast<std::uint32_t *>(memory), mapped / sizeof(std::uint32_t)};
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
