#include "files/ProfileConversion.h"

#include "files/SandboxedDecoding.h"
#include "sandbox/DecodeRequest.h"
#include "sandbox/HelperMessage.h"
#include "sandbox/HelperProcess.h"

#include <QFile>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace {

// The helper has a second or two to parse the profile, then as long as converting the pixels
// through LittleCMS takes on a slow machine.
constexpr std::chrono::milliseconds kStartTime{2000};
constexpr std::int64_t kPixelsPerMillisecond = 5'000;

// A memory file, closed with its object.
class MemoryFile
{
public:
    explicit MemoryFile(std::size_t bytes) : fd_(::memfd_create("vrell-profile", MFD_CLOEXEC))
    {
        if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(bytes)) != 0) {
            throw std::system_error(errno, std::generic_category(), "memfd");
        }
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The next message within the time, or nothing.
std::optional<HelperMessage> awaitMessage(int socket, std::chrono::milliseconds time)
{
    pollfd readable{socket, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(time.count())) <= 0) {
        return std::nullopt;
    }
    const Received received = receiveMessage(socket);
    if (received.fd >= 0) {
        ::close(received.fd);
    }
    if (received.status != Received::Status::Message) {
        return std::nullopt;
    }
    return received.message;
}

} // namespace

void convertThroughProfile(std::span<std::uint32_t> pixels, std::span<const std::uint8_t> icc)
{
    if (pixels.empty() || icc.empty()) {
        return;
    }
    const std::size_t bytes = pixels.size_bytes();
    try {
        const std::unique_ptr<HelperProcess> started = HelperProcess::take(
            QFile::encodeName(SandboxedDecoding::helperProgram()).toStdString());
        HelperProcess &helper = *started;
        const MemoryFile profile(icc.size());
        if (::pwrite(profile.fd(), icc.data(), icc.size(), 0) != static_cast<ssize_t>(icc.size())) {
            return;
        }
        const MemoryFile shared(bytes);
        void *mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, shared.fd(), 0);
        if (mapping == MAP_FAILED) {
            return;
        }
        std::memcpy(mapping, pixels.data(), bytes);
        DecodeRequest request;
        request.format = "icc";
        request.memoryBytes = bytes;
        ::fcntl(helper.socket(), F_SETFL, ::fcntl(helper.socket(), F_GETFL) & ~O_NONBLOCK);
        HelperMessage memory;
        memory.kind = HelperMessage::Kind::Memory;
        const std::optional<HelperMessage> ready =
            sendMessage(helper.socket(), request.message(), profile.fd())
                ? awaitMessage(helper.socket(), kStartTime)
                : std::nullopt;
        bool converted = false;
        if (ready && ready->kind == HelperMessage::Kind::Size &&
            sendMessage(helper.socket(), memory, shared.fd())) {
            const std::optional<HelperMessage> done = awaitMessage(
                helper.socket(),
                kStartTime + std::chrono::milliseconds(static_cast<std::int64_t>(pixels.size()) /
                                                       kPixelsPerMillisecond));
            converted = done && done->kind == HelperMessage::Kind::Done;
        }
        if (converted) {
            std::memcpy(pixels.data(), mapping, bytes);
        }
        ::munmap(mapping, bytes);
    } catch (const std::system_error &) {
        // No helper, no memory for the copy: the pixels stay in the profile's colours.
    }
}
