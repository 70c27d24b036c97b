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
#include <new>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// What the helper's own code, Qt's libraries and the decoders' libraries take of the address
// space before a picture: their mappings, the heap, thread stacks.
constexpr std::uint64_t kAddressSpaceMargin = std::uint64_t{384} * 1024 * 1024;
// CPU time: a picture of the largest size the program takes decodes in a few seconds; a preview
// has a second or two.
constexpr unsigned kPictureCpuSeconds = 20;
constexpr unsigned kPreviewCpuSeconds = 2;

const char *const kJpeg = "jpeg";
// Not a picture format: the input is an ICC profile, and the pixels to convert through it come
// from the program (a bitmap's embedded profile).
const char *const kProfile = "icc";
// A profile larger than this is no real one.
constexpr std::size_t kMaxProfileBytes = std::size_t{16} * 1024 * 1024;
// The pixels are converted a row's worth at a time.
constexpr std::size_t kConvertedAtOnce = 64 * 1024;

std::vector<std::uint8_t> readProfile(int fd)
{
    std::vector<std::uint8_t> bytes(kMaxProfileBytes + 1);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done > kMaxProfileBytes ? 0 : done);
    return bytes;
}

// Converts the program's pixels from the profile's colours to sRGB in place.
void convertThroughProfile(const std::vector<std::uint8_t> &icc, Delivery &delivery)
{
    const ColourProfile profile(icc);
    if (!profile.converts(ColourProfile::Layout::Bgra8)) {
        throw DecodeFailure(HelperMessage::Failure::CannotRead);
    }
    const std::span<std::uint32_t> pixels = delivery.receivePixels(0);
    for (std::size_t at = 0; at < pixels.size(); at += kConvertedAtOnce) {
        profile.toSrgbInPlace(ColourProfile::Layout::Bgra8, pixels.data() + at,
                              std::min(kConvertedAtOnce, pixels.size() - at));
    }
    delivery.done();
}

// The request and the file to read, once the program sends them; nothing when the socket is not
// the program's.
std::optional<DecodeRequest> awaitRequest(int &input)
{
    const Received received = receiveMessage(kHelperSocket);
    input = received.fd;
    if (received.status != Received::Status::Message || input < 0) {
        return std::nullopt;
    }
    return DecodeRequest::fromMessage(received.message);
}

} // namespace

int main(int argc, char **)
{
    // A spare helper may wait long: it has no business once the program is gone.
    endWithProgram();
    // A helper started ahead of need loads every reader while it waits; one started for a picture
    // finds its request there and loads only what that needs.
    pollfd socket{kHelperSocket, POLLIN, 0};
    const bool spare = ::poll(&socket, 1, 0) == 0;
    if (spare) {
        preloadQtReaders();
    }
    int input = -1;
    const std::optional<DecodeRequest> request =
        argc == 1 ? awaitRequest(input) : std::optional<DecodeRequest>();
    if (!request) {
        std::fputs("vrell-decode: not to be started by hand; the program starts it\n", stderr);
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
    const std::vector<std::uint8_t> icc =
        profile ? readProfile(input) : std::vector<std::uint8_t>();
    std::FILE *file = jpeg ? ::fdopen(input, "rb") : nullptr;
    const std::uint64_t baseAddressSpace = helperAddressSpace();
    const int status = openHelperStatus();
    if (!confineHelper()) {
        std::fputs("vrell-decode: cannot confine itself\n", stderr);
        return 3;
    }

    Delivery delivery(kHelperSocket, baseAddressSpace, status);
    try {
        if (profile) {
            convertThroughProfile(icc, delivery);
        } else if (jpeg) {
            if (!file) {
                throw DecodeFailure(HelperMessage::Failure::CannotRead);
            }
            decodeJpeg(file, *request, delivery);
        } else {
            decodeWithQt(input, *request, delivery);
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
