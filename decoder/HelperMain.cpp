// vrell-decode: the helper that decodes a picture of a format that is not the program's own, in
// a sandbox (sandbox/HelperSandbox.h), and hands the pixels over through a pipe the program gives
// it. The program starts one for every picture and every preview, often well before it has one to
// give (a spare), and ends it when it is done or takes too long. It starts with no input: the
// file comes with the request, the first message on its socket.

#include "decoder/ColourProfile.h"
#include "decoder/Delivery.h"
#include "decoder/JpegDecoder.h"
#include "decoder/QtFormatDecoder.h"
#include "sandbox/DecodeRequest.h"
#include "sandbox/HelperSandbox.h"

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What the helper's own code, Qt's libraries and the decoders' libraries take of the address
// space before a picture: their mappings, the heap, thread stacks.
constexpr std::uint64_t kAddressSpaceMargin = std::uint64_t{384} * 1024 * 1024;
// The processors the helper runs on, and so the threads of each of Qt's pools, on which it
// converts and scales a large picture. Each thread takes a stack out of the helper's limited
// address space: a fixed count keeps that cost the same on every machine, so that the limits the
// tests try are the ones users meet.
constexpr int kProcessors = 4;
// The stack of every thread but the first: the pools' threads convert rows and hold little on the
// stack, and 2 MiB leaves them a wide margin where the C library would reserve 8 MiB each.
constexpr std::size_t kThreadStackBytes = std::size_t{2} * 1024 * 1024;

// CPU time: a picture of the largest size the program takes decodes in a few seconds; a preview
// has a second or two.
constexpr unsigned kPictureCpuSeconds = 20;
constexpr unsigned kPreviewCpuSeconds = 2;

const char *const kJpeg = "jpeg";
// Not a picture format: the input is an ICC profile followed by pixels to convert through it,
// which the program has already (a bitmap's embedded profile).
const char *const kProfile = "icc";
// A profile larger than this is no real one.
constexpr std::size_t kMaxProfileBytes = std::size_t{16} * 1024 * 1024;
// The pixels are converted a few rows' worth at a time.
constexpr std::size_t kConvertedAtOnce = 64 * 1024;

// Converts the pixels that follow the profile in the input from the profile's colours to sRGB,
// and delivers them as a decoded picture of their size.
void convertReceivedPixels(int input, const DecodeRequest &request, Delivery &delivery)
{
    struct stat status
    {};
    const std::uint64_t pixelBytes = std::uint64_t{static_cast<std::uint32_t>(request.width)} *
                                     static_cast<std::uint32_t>(request.height) *
                                     sizeof(std::uint32_t);
    if (::fstat(input, &status) != 0 || status.st_size <= 0 ||
        static_cast<std::uint64_t>(status.st_size) <= pixelBytes ||
        static_cast<std::uint64_t>(status.st_size) - pixelBytes > kMaxProfileBytes) {
        throw DecodeFailure(HelperMessage::Failure::CannotRead);
    }
    const auto fileBytes = static_cast<std::size_t>(status.st_size);
    const std::size_t profileBytes = fileBytes - static_cast<std::size_t>(pixelBytes);
    std::vector<std::uint8_t> icc(profileBytes);
    if (::pread(input, icc.data(), profileBytes, 0) != static_cast<ssize_t>(profileBytes)) {
        throw DecodeFailure(HelperMessage::Failure::CannotRead);
    }
    const ColourProfile profile(icc);
    if (!profile.converts(ColourProfile::Layout::Bgra8)) {
        throw DecodeFailure(HelperMessage::Failure::CannotRead);
    }
    const std::span<std::uint32_t> out =
        delivery.offer(request.width, request.height, request.width, request.height, fileBytes);
    void *file = ::mmap(nullptr, fileBytes, PROT_READ, MAP_PRIVATE, input, 0);
    if (file == MAP_FAILED) {
        throw DecodeFailure(HelperMessage::Failure::TooLarge);
    }
    const auto *pixels = static_cast<const std::uint8_t *>(file) + profileBytes;
    for (std::size_t at = 0; at < out.size(); at += kConvertedAtOnce) {
        profile.toSrgb(ColourProfile::Layout::Bgra8, pixels + at * sizeof(std::uint32_t),
                       out.data() + at, std::min(kConvertedAtOnce, out.size() - at));
    }
    ::munmap(file, fileBytes);
    delivery.done();
}

// Whether the helper's socket is the one the program gives it: a socket of datagrams in order. A
// person who starts the helper by hand gives it none.
bool startedByProgram()
{
    int type = 0;
    socklen_t length = sizeof type;
    return ::getsockopt(kHelperSocket, SOL_SOCKET, SO_TYPE, &type, &length) == 0 &&
           type == SOCK_SEQPACKET;
}

// The request and the file to read, once the program sends them; nothing when the socket is not
// the program's.
std::optional<DecodeRequest> awaitRequest(UniqueFd &input)
{
    Received received = receiveMessage(kHelperSocket);
    if (received.status != Received::Status::Message || !received.fd.valid()) {
        return std::nullopt;
    }
    input = std::move(received.fd);
    return DecodeRequest::fromMessage(received.message);
}

// Bounds what the helper's threads take of its address space, whichever of Qt's thread pools
// starts them: Qt 6.4 converts pictures on its global pool, later versions on a pool of QtGui's own
// that no public call reaches, and each pool starts a thread for every processor the process may
// run on. So the helper runs on at most four processors, those next to the one it started on (so
// that helpers started together spread out), and every pool Qt makes sizes itself to them. All
// threads share one heap: the C library would give each thread that allocates an arena of its
// own, and each arena reserves 64 MiB of address space. The threads convert rows in place and
// allocate little.
void boundThreads()
{
    ::mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, kThreadStackBytes);
    ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);

    // A machine of more than CPU_SETSIZE (1024) processors fails the call and keeps its mask.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 ||
        CPU_COUNT(&allowed) <= kProcessors) {
        return;
    }
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    const auto first = static_cast<std::size_t>(std::max(::sched_getcpu(), 0));
    int kept = 0;
    for (std::size_t step = 0; step < CPU_SETSIZE && kept < kProcessors; ++step) {
        const std::size_t cpu = (first + step) % CPU_SETSIZE;
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &fewer);
            ++kept;
        }
    }
    ::sched_setaffinity(0, sizeof fewer, &fewer);
}

} // namespace

int main(int argc, char **)
{
    boundThreads();
    // A spare helper may wait long: it has no business once the program is gone.
    endWithProgram();
    // A helper started ahead of need loads every reader while it waits; one started for a picture
    // finds its request there and loads only what that needs.
    pollfd socket{kHelperSocket, POLLIN, 0};
    const bool spare = ::poll(&socket, 1, 0) == 0;
    if (spare) {
        preloadQtReaders();
    }
    UniqueFd input;
    const std::optional<DecodeRequest> request =
        argc == 1 ? awaitRequest(input) : std::optional<DecodeRequest>();
    if (!request) {
        // A helper whose program has ended before it sent a request goes without a word; the
        // words are for a person who started it by hand.
        if (argc != 1 || !startedByProgram()) {
            std::fputs("vrell-decode: not to be started by hand; the program starts it\n", stderr);
        }
        return 2;
    }
    const bool preview = request->purpose == DecodeRequest::Purpose::Preview;
    if (!limitHelperResources(request->memoryBytes + kAddressSpaceMargin,
                              preview ? kPreviewCpuSeconds : kPictureCpuSeconds)) {
        return 3;
    }
    const bool jpeg = request->format == kJpeg;
    const bool profile = request->format == kProfile;
    if (!spare && !jpeg && !profile) {
        preloadQtReaders(request->format);
    }
    std::FILE *file = jpeg ? ::fdopen(input.release(), "rb") : nullptr;
    const std::uint64_t baseAddressSpace = helperAddressSpace();
    const int status = openHelperStatus();
    if (!confineHelper()) {
        std::fputs("vrell-decode: cannot confine itself\n", stderr);
        return 3;
    }

    Delivery delivery(kHelperSocket, baseAddressSpace, status);
    try {
        if (profile) {
            convertReceivedPixels(input.get(), *request, delivery);
        } else if (jpeg) {
            if (!file) {
                throw DecodeFailure(HelperMessage::Failure::CannotRead);
            }
            decodeJpeg(file, *request, delivery);
        } else {
            decodeWithQt(input.get(), *request, delivery);
        }
    } catch (const Delivery::Ended &) {
        return 0;
    } catch (const DecodeFailure &failure) {
        delivery.fail(failure.failure());
    } catch (const std::bad_alloc &) {
        delivery.fail(HelperMessage::Failure::TooLarge);
    } catch (const std::length_error &) {
        delivery.fail(HelperMessage::Failure::TooLarge);
    }
    return 0;
}
