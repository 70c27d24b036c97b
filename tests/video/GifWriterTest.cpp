// Recordings shared as GIF animations, made as the window makes them (an animated WebP of a
// picture with a bleed growing and a cut across it) and read back by two readers that share no
// code with each other: Pillow, and FFmpeg's own GIF decoder. Each frame lasts 100 ms and the
// animation loops for ever; the bleed's colour and the white of the cut stay exact in every frame,
// a drawing of few colours stays exact everywhere, a photo stays close; each frame is drawn only
// where the picture changed.

#include "picture/Picture.h"
#include "recording/AnimationEncoder.h"
#include "recording/FrameUpdate.h"
#include "tests/support/RowName.h"
#include "tests/video/ReadVideo.h"
#include "tests/video/TestPictures.h"
#include "video/RecordingVideo.h"
#include "webp/AnimationBytes.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// The program's bleed, red 204.
constexpr Pixel kBleed = 0xffcc0000u;

enum class Kind
{
    Photo,
    Drawing,
};

struct GifCase
{
    std::string name;
    Kind kind;
    int width;
    int height;
};

void PrintTo(const GifCase &row, std::ostream *out)
{
    *out << row.name;
}

// The recording, as the window makes it, of pictures each shown for its ticks.
AnimationBytes recordingOf(const std::vector<std::vector<Pixel>> &pictures,
                           const std::vector<int> &ticks, int width, int height)
{
    AnimationEncoder encoder(pictures.front(), width, height, std::uint64_t{1} << 30);
    int tick = ticks.front();
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        Picture picture;
        picture.setPixels(width, height, PixelVector(pictures[i].begin(), pictures[i].end()));
        encoder.add(FrameUpdate(tick, picture, {PixelRect{0, 0, width, height}}));
        tick += ticks[i];
    }
    return encoder.finish(tick);
}

// The rectangle around the pixels in which two pictures differ; empty where none does.
PixelRect changedBetween(const std::vector<Pixel> &before, const std::vector<Pixel> &after,
                         int width, int height)
{
    int left = width;
    int top = height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (before[offsetOf(x, y, width)] != after[offsetOf(x, y, width)]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? PixelRect{} : PixelRect{left, top, right - left + 1, bottom - top + 1};
}

// The nearest of the 216 colours of the fixed "web-safe" palette, six levels a channel: what a
// GIF exporter without a palette of its own gives.
Pixel webSafe(Pixel pixel)
{
    const auto level = [](std::uint8_t channel) {
        return static_cast<std::uint8_t>((channel + 25) / 51 * 51);
    };
    return pixelFromRgb(level(pixelRed(pixel)), level(pixelGreen(pixel)), level(pixelBlue(pixel)));
}

bool contains(const PixelRect &outer, const PixelRect &inner)
{
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

class GifWriterTest : public testing::TestWithParam<GifCase>
{};

TEST_P(GifWriterTest, EveryFrameLastsATickAndKeepsTheBleedExact)
{
    const GifCase &row = GetParam();
    const int width = row.width;
    const int height = row.height;
    std::vector<Pixel> picture =
        row.kind == Kind::Photo ? smoothPhoto(width, height) : flatDrawing(width, height);
    // A drip a tick down the middle, and at the fourth picture a white cut across; the pictures
    // are shown for these many ticks each.
    const std::vector<int> ticks = {1, 3, 1, 1, 2, 1, 4, 1};
    std::vector<std::vector<Pixel>> pictures;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        for (int y = 0; y < static_cast<int>(i) * height / 16; ++y) {
            for (int x = std::max(width / 2 - 3, 0); x < std::min(width / 2 + 3, width); ++x) {
                picture[offsetOf(x, y, width)] = kBleed;
            }
        }
        if (i == 3) {
            std::fill_n(picture.begin() +
                            static_cast<std::ptrdiff_t>(offsetOf(0, height / 2, width)),
                        width, kWhitePixel);
        }
        pictures.push_back(picture);
    }
    std::vector<std::vector<Pixel>> shown;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        shown.insert(shown.end(), static_cast<std::size_t>(ticks[i]), pictures[i]);
    }

    const AnimationBytes recording = recordingOf(pictures, ticks, width, height);
    const Pixel exact[] = {kBleed, kWhitePixel};
    std::vector<double> progress;
    const std::optional<std::vector<std::uint8_t>> file =
        recordingAsGif(recording, exact, [&](double done) {
            progress.push_back(done);
            return true;
        });
    ASSERT_TRUE(file);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0);
    std::printf("%s: %zu bytes\n", row.name.c_str(), file->size());
    if (const char *keep = std::getenv("KEEP_GIF")) {
        FILE *f = std::fopen((std::string(keep) + row.name + ".gif").c_str(), "wb");
        std::fwrite(file->data(), 1, file->size(), f);
        std::fclose(f);
    }

    // Pillow.
    const PillowGif gif = readGifWithPillow(*file);
    EXPECT_EQ(gif.loop, 0);
    EXPECT_EQ(gif.width, width);
    EXPECT_EQ(gif.height, height);
    ASSERT_EQ(gif.frames.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(gif.milliseconds[i], 100);
        std::size_t wrong = 0;
        for (std::size_t p = 0; p < shown[i].size(); ++p) {
            const Pixel expected = shown[i][p];
            if ((row.kind == Kind::Drawing || expected == kBleed || expected == kWhitePixel) &&
                gif.frames[i][p] != expected) {
                ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u);
        // A photo is dithered over a palette of its own: closer than a fixed palette, which
        // leaves bands.
        if (row.kind == Kind::Photo && i == 0) {
            std::vector<Pixel> fixed(shown[i].size());
            std::transform(shown[i].begin(), shown[i].end(), fixed.begin(), webSafe);
            const double ours = psnr(shown[i], gif.frames[i], width, height, width);
            const double theirs = psnr(shown[i], fixed, width, height, width);
            std::printf("PSNR %.1f dB, with the fixed palette %.1f dB\n", ours, theirs);
            EXPECT_GE(ours, 28.0);
            EXPECT_GE(ours, theirs + 1.0);
        }
        // Only what changed is drawn again.
        if (i > 0 && width > 1) {
            const PixelRect changed = changedBetween(shown[i - 1], shown[i], width, height);
            if (areaOf(changed) == 0) {
                EXPECT_LE(areaOf(gif.drawn[i]), 1u);
            } else {
                EXPECT_TRUE(contains(changed, gif.drawn[i]) || contains(gif.drawn[i], changed));
                EXPECT_LE(areaOf(gif.drawn[i]), areaOf(changed));
            }
        }
    }

    // FFmpeg's decoder shows the same frames, each for 100 ms.
    const ReadVideo video = readVideo(*file);
    EXPECT_EQ(video.codec, static_cast<int>(AV_CODEC_ID_GIF));
    ASSERT_EQ(video.frames.size(), gif.frames.size());
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        EXPECT_NEAR(video.frameSeconds[i], 0.1, 1e-9) << "frame " << i;
        EXPECT_TRUE(video.frames[i] == gif.frames[i]) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, GifWriterTest,
                         testing::Values(GifCase{"Photo", Kind::Photo, 641, 361},
                                         GifCase{"FullHdPhoto", Kind::Photo, 1920, 1080},
                                         GifCase{"Drawing", Kind::Drawing, 300, 200},
                                         GifCase{"OnePixel", Kind::Photo, 1, 1}),
                         RowName());

TEST(GifConversion, StopsWhenCancelled)
{
    const int width = 64;
    const int height = 48;
    std::vector<std::vector<Pixel>> pictures(3, smoothPhoto(width, height));
    pictures[1][0] = kBleed;
    pictures[2][1] = kBleed;
    const AnimationBytes recording = recordingOf(pictures, {1, 1, 1}, width, height);
    for (const int stopAt : {1, 4, 6}) {
        int calls = 0;
        const auto file = recordingAsGif(recording, {}, [&](double) { return ++calls < stopAt; });
        EXPECT_FALSE(file) << "stopped at call " << stopAt;
        EXPECT_EQ(calls, stopAt);
    }
}

} // namespace
