// vrell-decode: the helper that decodes a picture of a format that is not the program's own, in
// a sandbox (sandbox/HelperSandbox.h), and hands the pixels over in memory the program gives it.
// The program starts one for every picture and every preview, and ends it when it is done or
// takes too long.

#include "decoder/Delivery.h"
#include "decoder/JpegDecoder.h"
#include "decoder/QtFormatDecoder.h"
#include "sandbox/DecodeRequest.h"
#include "sandbox/HelperSandbox.h"

#include <cstdio>
#include <new>

namespace {

// What the helper's own code, Qt's libraries and the decoders' libraries take of the address
// space before a picture: their mappings, the heap, thread stacks.
constexpr std::uint64_t kAddressSpaceMargin = std::uint64_t{384} * 1024 * 1024;
// CPU time: a picture of the largest size the program takes decodes in a few seconds; a preview
// has a second or two.
constexpr unsigned kPictureCpuSeconds = 20;
constexpr unsigned kPreviewCpuSeconds = 2;

const char *const kJpeg = "jpeg";

} // namespace

int main(int argc, char **argv)
{
    const std::optional<DecodeRequest> request = DecodeRequest::parse(argc, argv);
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
    if (!jpeg) {
        preloadQtReader(*request);
    }
    std::FILE *input = jpeg ? ::fdopen(kHelperInput, "rb") : nullptr;
    const std::uint64_t baseAddressSpace = helperAddressSpace();
    const int status = openHelperStatus();
    if (!confineHelper()) {
        std::fputs("vrell-decode: cannot confine itself\n", stderr);
        return 3;
    }

    Delivery delivery(kHelperSocket, baseAddressSpace, status);
    try {
        if (jpeg) {
            if (!input) {
                throw DecodeFailure(HelperMessage::Failure::CannotRead);
            }
            decodeJpeg(input, *request, delivery);
        } else {
            decodeWithQt(kHelperInput, *request, delivery);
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
