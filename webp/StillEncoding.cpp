#include "webp/StillEncoding.h"

#include "webp/WebPErrors.h"

#include <algorithm>
#include <new>
#include <vector>
#include <webp/encode.h>

namespace {

// libwebp's fastest lossless effort. The effort above it makes a frame of drips a quarter smaller
// at twice the time.
constexpr int kLosslessMethod = 0;
constexpr float kLosslessEffort = 0;
// Lossy at good quality. Method 2 takes about a third of the time of libwebp's default, 4, for a
// file a twentieth to a fifth larger: a 4K desktop with a photo for wallpaper takes 0.4 s instead
// of 1.1 s, while the first ticks wait for the encoder.
constexpr int kLossyMethod = 2;
constexpr float kLossyQuality = 80;
// Without loss a drawing takes well under a bit a pixel and a photo several; lossy at good quality
// a photo takes one or two. The first frame stays lossless up to two.
constexpr std::size_t kLosslessBitsPerPixel = 2;
// Whether a picture of more than twice as many rows is small without loss is judged from bands of
// its rows spread over its height, which cost a small part of encoding it whole: a photo is then
// encoded lossy at once, and only a drawing is encoded without loss whole.
constexpr int kSampleBands = 8;
constexpr int kSampleBandRows = 16;
constexpr int kSampleRows = kSampleBands * kSampleBandRows;

enum class Compression
{
    Lossless,
    Lossy,
};

// The memory libwebp writes a file into, freed with it.
class EncodedStill
{
public:
    EncodedStill() { WebPMemoryWriterInit(&writer_); }
    ~EncodedStill() { WebPMemoryWriterClear(&writer_); }
    EncodedStill(const EncodedStill &) = delete;
    EncodedStill &operator=(const EncodedStill &) = delete;

    WebPMemoryWriter *writer() { return &writer_; }
    std::span<const std::uint8_t> bytes() const { return {writer_.mem, writer_.size}; }

private:
    WebPMemoryWriter writer_;
};

WebPConfig configOf(Compression compression)
{
    WebPConfig config;
    if (WebPConfigInit(&config) == 0) {
        throw encodingError();
    }
    const bool lossless = compression == Compression::Lossless;
    config.lossless = lossless ? 1 : 0;
    config.method = lossless ? kLosslessMethod : kLossyMethod;
    config.quality = lossless ? kLosslessEffort : kLossyQuality;
    return config;
}

// pixels as a still WebP file. Pixel is 0xAARRGGBB, which is libwebp's ARGB.
void encode(std::span<Pixel> pixels, int width, int height, Compression compression,
            EncodedStill &still)
{
    const WebPConfig config = configOf(compression);
    WebPPicture picture;
    if (WebPPictureInit(&picture) == 0) {
        throw encodingError();
    }
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    picture.argb = pixels.data();
    picture.argb_stride = width;
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = still.writer();
    const int encoded = WebPEncode(&config, &picture);
    const WebPEncodingError error = picture.error_code;
    // The pixels stay the caller's, but libwebp may have made memory of its own for the picture
    // (the colour planes of a lossy encoding).
    WebPPictureFree(&picture);
    if (encoded == 0) {
        if (error == VP8_ENC_ERROR_OUT_OF_MEMORY ||
            error == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) {
            throw std::bad_alloc();
        }
        throw encodingError();
    }
}

bool isSmallLossless(std::span<const std::uint8_t> still, std::size_t pixels)
{
    return still.size() * 8 <= kLosslessBitsPerPixel * pixels;
}

// Whether the picture may well be small without loss, judged from a sample of its rows when it is
// large.
bool mayBeSmallLossless(std::span<Pixel> picture, int width, int height)
{
    if (height <= 2 * kSampleRows) {
        return true;
    }
    const auto rowPixels = static_cast<std::size_t>(width);
    std::vector<Pixel> sample;
    sample.reserve(rowPixels * kSampleRows);
    for (int band = 0; band < kSampleBands; ++band) {
        const auto top = static_cast<std::size_t>(height / kSampleBands * band);
        const auto first = picture.begin() + static_cast<std::ptrdiff_t>(top * rowPixels);
        sample.insert(sample.end(), first,
                      first + static_cast<std::ptrdiff_t>(rowPixels * kSampleBandRows));
    }
    EncodedStill still;
    encode(sample, width, kSampleRows, Compression::Lossless, still);
    return isSmallLossless(still.bytes(), sample.size());
}

} // namespace

ImageChunks encodeLossless(std::span<Pixel> pixels, int width, int height)
{
    EncodedStill still;
    encode(pixels, width, height, Compression::Lossless, still);
    return imageChunksOf(still.bytes());
}

ImageChunks encodeFirstFrame(std::span<Pixel> picture, int width, int height)
{
    if (mayBeSmallLossless(picture, width, height)) {
        EncodedStill lossless;
        encode(picture, width, height, Compression::Lossless, lossless);
        if (isSmallLossless(lossless.bytes(), picture.size())) {
            return imageChunksOf(lossless.bytes());
        }
    }
    EncodedStill lossy;
    encode(picture, width, height, Compression::Lossy, lossy);
    return imageChunksOf(lossy.bytes());
}
