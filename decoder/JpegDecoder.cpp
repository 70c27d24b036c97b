#include "decoder/JpegDecoder.h"

#include "decoder/BackgroundConversion.h"
#include "decoder/ColourProfile.h"
#include "decoder/Delivery.h"
#include "decoder/Orientation.h"
#include "decoder/Thumbnails.h"

// jpeglib.h needs stdio's FILE declared before it.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <memory>
#include <span>
#include <vector>

// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

constexpr int kMaxScans = 100;
constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
constexpr int kApp14 = JPEG_APP0 + 14;
constexpr unsigned kMaxMarkerBytes = 0xffff;
// "Exif\0\0" opens the APP1 segment that holds the Exif block (Exif 2.3, section 4.5.4).
constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
// libjpeg scales while it decodes by 1/1, 1/2, 1/4 or 1/8 (and other eighths, which are slower).
constexpr unsigned kScaleDenominators[] = {8, 4, 2};

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// point the decoder set, with what went wrong noted.
struct ErrorJump
{
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    HelperMessage::Failure failure = HelperMessage::Failure::CannotRead;
};

[[noreturn]] void jumpOnError(j_common_ptr info)
{
    auto *error = reinterpret_cast<ErrorJump *>(info->err);
    // libjpeg's own memory manager refuses what goes beyond max_memory_to_use, and asks the system
    // for the rest: either way the picture needs more memory than the helper has.
    if (error->manager.msg_code == JERR_OUT_OF_MEMORY ||
        error->manager.msg_code == JERR_NO_BACKING_STORE) {
        error->failure = HelperMessage::Failure::TooLarge;
    }
    std::longjmp(error->jump, 1);
}

// Warnings (a file that ends early, data that is a little off) leave a picture that libjpeg
// completes with grey; they are not printed.
void ignoreMessage(j_common_ptr) {}

struct ScanWatch
{
    jpeg_progress_mgr manager{};
    ErrorJump *error = nullptr;
};

void countScans(j_common_ptr info)
{
    auto *watch = reinterpret_cast<ScanWatch *>(info->progress);
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        watch->error->failure = HelperMessage::Failure::TooMuchWork;
        std::longjmp(watch->error->jump, 1);
    }
}

// What the saved markers tell: the Exif orientation, the ICC profile and whether Adobe's inverted
// CMYK is used.
struct Markers
{
    Orientation orientation = Orientation::Upright;
    std::vector<std::uint8_t> icc;
};

Markers readMarkers(j_decompress_ptr info)
{
    Markers markers;
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next) {
        const std::span<const std::uint8_t> data(marker->data, marker->data_length);
        if (marker->marker == kApp1 && data.size() > sizeof kExifHeader &&
            std::equal(std::begin(kExifHeader), std::end(kExifHeader), data.begin())) {
            markers.orientation = exifOrientation(data.subspan(sizeof kExifHeader));
        }
    }
    JOCTET *icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(info, &icc, &iccSize) && icc) {
        markers.icc.assign(icc, icc + iccSize);
    }
    std::free(icc);
    return markers;
}

// What libjpeg's coefficient buffer for a whole picture takes, which it needs for a progressive
// file or one whose components come in separate scans: two bytes a coefficient, 64 a block.
std::uint64_t wholeCoefficientBytes(j_decompress_ptr info)
{
    if (!jpeg_has_multiple_scans(info)) {
        return 0;
    }
    std::uint64_t bytes = 0;
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info &component = info->comp_info[c];
        bytes += std::uint64_t{component.width_in_blocks} * component.height_in_blocks * DCTSIZE2 *
                 sizeof(JCOEF);
    }
    return bytes;
}

// The state of one decode, kept out of the function that sets the jump point: nothing in that
// function may need its destructor run when libjpeg jumps out.
struct Decoding
{
    jpeg_decompress_struct info{};
    ErrorJump error;
    ScanWatch scans;
    std::vector<std::uint8_t> row;
    std::vector<std::uint32_t> stored;
};

// How the decoded samples become the program's pixels.
enum class Samples
{
    // libjpeg writes 0xffRRGGBB words itself.
    Bgra,
    Grey,
    Cmyk,
};

void convertRow(const Decoding &decoding, Samples samples, bool inverted,
                const ColourProfile &profile, std::uint32_t *out)
{
    const auto width = static_cast<std::size_t>(decoding.info.output_width);
    const std::uint8_t *in = decoding.row.data();
    if (samples == Samples::Grey) {
        if (profile.converts(ColourProfile::Layout::Grey8)) {
            profile.toSrgb(ColourProfile::Layout::Grey8, in, out, width);
            return;
        }
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t grey = in[x];
            out[x] = 0xff000000u | grey << 16 | grey << 8 | grey;
        }
        return;
    }
    const ColourProfile::Layout inks =
        inverted ? ColourProfile::Layout::InvertedCmyk8 : ColourProfile::Layout::Cmyk8;
    if (profile.converts(inks)) {
        profile.toSrgb(inks, in, out, width);
        return;
    }
    // Without a profile, ink over white, as Qt's reader does: Adobe's inverted values are the
    // light that each ink lets through, and black lets through its share of the rest.
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t *ink = in + 4 * x;
        const auto through = [&](int i) {
            const unsigned c = inverted ? ink[i] : 255u - ink[i];
            const unsigned k = inverted ? ink[3] : 255u - ink[3];
            return static_cast<std::uint32_t>(c * k / 255);
        };
        out[x] = 0xff000000u | through(0) << 16 | through(1) << 8 | through(2);
    }
}

// From this many pixels on, a picture's colours are converted on a thread of their own.
constexpr std::size_t kThreadedConversionPixels = std::size_t{1} << 20;

// Decodes the picture whose header has been read into rows of width output pixels each,
// row y going to rowAt(y). Rows of BGRA samples that the profile converts go to converter, which
// the caller finishes. False, with decoding.error.failure telling why, when libjpeg failed.
template <typename RowAt>
bool decodeRows(Decoding &decoding, Samples samples, bool inverted, const ColourProfile &profile,
                BackgroundConversion &converter, RowAt rowAt)
{
    if (setjmp(decoding.error.jump) != 0) {
        return false;
    }
    jpeg_decompress_struct &info = decoding.info;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        std::uint32_t *out = rowAt(info.output_scanline);
        JSAMPROW target =
            samples == Samples::Bgra ? reinterpret_cast<JSAMPROW>(out) : decoding.row.data();
        jpeg_read_scanlines(&info, &target, 1);
        if (samples != Samples::Bgra) {
            convertRow(decoding, samples, inverted, profile, out);
        } else if (profile.converts(ColourProfile::Layout::Bgra8)) {
            converter.convert(out);
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool readHeader(Decoding &decoding, std::FILE *file)
{
    if (setjmp(decoding.error.jump) != 0) {
        return false;
    }
    jpeg_decompress_struct &info = decoding.info;
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, kApp1, kMaxMarkerBytes);
    jpeg_save_markers(&info, kApp2, kMaxMarkerBytes);
    jpeg_save_markers(&info, kApp14, kMaxMarkerBytes);
    jpeg_read_header(&info, TRUE);
    return true;
}

bool chooseOutput(Decoding &decoding)
{
    if (setjmp(decoding.error.jump) != 0) {
        return false;
    }
    jpeg_calc_output_dimensions(&decoding.info);
    return true;
}

} // namespace

void decodeJpeg(std::FILE *file, const DecodeRequest &request, Delivery &delivery)
{
    auto decoding = std::make_unique<Decoding>();
    jpeg_decompress_struct &info = decoding->info;
    info.err = jpeg_std_error(&decoding->error.manager);
    decoding->error.manager.error_exit = jumpOnError;
    decoding->error.manager.output_message = ignoreMessage;
    jpeg_create_decompress(&info);
    struct Destroy
    {
        jpeg_decompress_struct *info;
        ~Destroy() { jpeg_destroy_decompress(info); }
    } destroy{&info};
    decoding->scans.manager.progress_monitor = countScans;
    decoding->scans.error = &decoding->error;
    info.progress = &decoding->scans.manager;
    // libjpeg's large buffers (the coefficients of a progressive picture) may take what the
    // program allows the whole decoding; beyond, it fails as out of memory.
    info.mem->max_memory_to_use =
        static_cast<long>(std::min<std::uint64_t>(request.memoryBytes, LONG_MAX));

    if (!readHeader(*decoding, file)) {
        throw DecodeFailure(decoding->error.failure);
    }
    const Markers markers = readMarkers(&info);
    const ColourProfile profile(markers.icc);
    Samples samples = Samples::Bgra;
    bool inverted = false;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        samples = profile.converts(ColourProfile::Layout::Grey8) ? Samples::Grey : Samples::Bgra;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        samples = Samples::Cmyk;
        info.out_color_space = JCS_CMYK;
        inverted = info.saw_Adobe_marker != 0;
        break;
    default:
        break;
    }
    if (samples == Samples::Bgra) {
        info.out_color_space = JCS_EXT_BGRA;
    } else if (samples == Samples::Grey) {
        info.out_color_space = JCS_GRAYSCALE;
    }

    const int width = static_cast<int>(info.image_width);
    const int height = static_cast<int>(info.image_height);
    const bool sideways = turnsSideways(markers.orientation);
    const int uprightWidth = sideways ? height : width;
    const int uprightHeight = sideways ? width : height;
    const bool preview = request.purpose == DecodeRequest::Purpose::Preview;
    const ThumbnailPlan plan = preview ? planThumbnail(uprightWidth, uprightHeight, request.side,
                                                       ThumbnailPlan::kScaledDecodePixels)
                                       : ThumbnailPlan::whole(uprightWidth, uprightHeight);
    if (preview && plan.width == 0) {
        delivery.offer(uprightWidth, uprightHeight, 0, 0, 0);
        delivery.done();
        return;
    }
    if (preview) {
        // The smallest of libjpeg's scales that still gives at least the thumbnail's size.
        for (const unsigned denominator : kScaleDenominators) {
            const auto smaller = [&](int side) {
                return (static_cast<unsigned>(side) + denominator - 1) / denominator;
            };
            if (smaller(uprightWidth) >= static_cast<unsigned>(plan.width) &&
                smaller(uprightHeight) >= static_cast<unsigned>(plan.height)) {
                info.scale_num = 1;
                info.scale_denom = denominator;
                break;
            }
        }
    }
    if (!chooseOutput(*decoding)) {
        throw DecodeFailure(decoding->error.failure);
    }
    const int outWidth = static_cast<int>(info.output_width);
    const int outHeight = static_cast<int>(info.output_height);
    const std::uint64_t pixelBytes =
        std::uint64_t{info.output_width} * info.output_height * sizeof(std::uint32_t);
    if (wholeCoefficientBytes(&info) + pixelBytes > request.memoryBytes) {
        // A preview shows the size of a picture it cannot afford to decode.
        if (preview) {
            delivery.offer(uprightWidth, uprightHeight, 0, 0, 0);
            delivery.done();
            return;
        }
        throw DecodeFailure(HelperMessage::Failure::TooLarge);
    }

    const bool direct = !preview && markers.orientation == Orientation::Upright;
    const std::size_t storedPixels =
        static_cast<std::size_t>(outWidth) * static_cast<std::size_t>(outHeight);
    // libjpeg's coefficients, the picture as stored when it is not decoded straight into the
    // delivered memory, and a turned copy for a thumbnail.
    const std::uint64_t working =
        wholeCoefficientBytes(&info) + (direct ? 0 : pixelBytes) +
        (preview && markers.orientation != Orientation::Upright ? pixelBytes : 0);
    const std::span<std::uint32_t> out =
        delivery.offer(uprightWidth, uprightHeight, plan.width, plan.height, working);
    if (samples != Samples::Bgra) {
        decoding->row.resize(static_cast<std::size_t>(outWidth) * 4);
    }
    if (!direct) {
        decoding->stored.resize(storedPixels);
    }
    std::uint32_t *const rows = direct ? out.data() : decoding->stored.data();
    BackgroundConversion converter(profile, static_cast<std::size_t>(outWidth),
                                   samples == Samples::Bgra &&
                                       profile.converts(ColourProfile::Layout::Bgra8) &&
                                       storedPixels >= kThreadedConversionPixels);
    const bool decoded = decodeRows(
        *decoding, samples, inverted, profile, converter, [rows, outWidth](JDIMENSION y) {
            return rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(outWidth);
        });
    converter.finish();
    if (!decoded) {
        throw DecodeFailure(decoding->error.failure);
    }
    if (!direct) {
        // Turned upright first, into the delivered memory itself unless a thumbnail is still to
        // be made of it.
        std::vector<std::uint32_t> turned;
        const std::uint32_t *upright = decoding->stored.data();
        if (markers.orientation != Orientation::Upright) {
            if (preview) {
                turned.resize(storedPixels);
            }
            std::uint32_t *target = preview ? turned.data() : out.data();
            turnUpright(decoding->stored.data(), outWidth, outHeight, markers.orientation, target);
            upright = target;
        }
        if (preview) {
            shrinkInto(upright, sideways ? outHeight : outWidth, sideways ? outWidth : outHeight,
                       out, plan.width, plan.height);
        }
    }
    delivery.done();
}
