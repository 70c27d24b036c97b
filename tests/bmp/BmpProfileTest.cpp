// Colour profiles in V5 headers: an embedded one (bV5CSType 'MBED') is handed over byte for byte
// with the pixels, which stay as the file stores them; one out of bounds or absurdly large is
// ignored, never an error; a linked one, the name of a file, is never read.

#include "bmp/BitmapFile.h"
#include "bmp/BmpReader.h"
#include "bmp/Thumbnail.h"
#include "picture/Picture.h"
#include "tests/bmp/BmpBuilder.h"
#include "tests/support/RowName.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kV5HeaderSize = 124;
// The profile's offset in a V5 header counts from the start of that header and not of the file, so
// this size is subtracted from file offsets below.
constexpr std::uint32_t kFileHeaderSize = 14;
// The reader's bound on a profile's size.
constexpr std::uint32_t kLargestProfile = 16 * 1024 * 1024;

// Stored and expected profiles both come from this function, so the same size has to give the same
// bytes at each call.
std::vector<std::uint8_t> profileBytes(std::size_t size)
{
    return patternBytes(size, 1);
}

// A 3 x 2 24-bit picture in a V5 header.
BmpLayout pictureLayout()
{
    BmpLayout layout;
    layout.headerSize = kV5HeaderSize;
    layout.width = 3;
    layout.height = 2;
    layout.bitCount = 24;
    // Three 24-bit pixels take 9 bytes and are padded to 12, so padding lies between the rows and
    // in front of whatever follows the pixels.
    layout.pixelData = packRows({{0x123456, 0xabcdef, 0x000000}, {0xffffff, 0x0000ff, 0xff0000}},
                                24, StoredOrder::BottomUp);
    return layout;
}

// The profile after the pixel data, gap bytes on, as bmpsuite and Windows write it.
BmpLayout withProfile(std::size_t size, std::size_t gap = 0)
{
    BmpLayout layout = pictureLayout();
    layout.colorSpaceType = kProfileEmbedded;
    // The gap is filled with 0xee so that it is not simply zero. A reader that took the profile
    // from the end of the pixels, ignoring the offset, would hand over these bytes.
    layout.trailer.assign(gap, 0xee);
    const std::vector<std::uint8_t> profile = profileBytes(size);
    layout.trailer.insert(layout.trailer.end(), profile.begin(), profile.end());
    // Turns a position in the file into an offset from the V5 header. With a trailer at file
    // offset 162 and a gap of 20, the field is 162 + 20 - 14 = 168.
    layout.profileData = static_cast<std::uint32_t>(trailerOffset(layout) + gap - kFileHeaderSize);
    layout.profileSize = static_cast<std::uint32_t>(size);
    return layout;
}

// The reference is the same picture loaded without a profile. The tests thus check that a profile
// changes nothing, not that the colours themselves are right.
std::vector<std::uint32_t> picturePixels()
{
    Picture picture;
    loadBitmapBytes(picture, buildBmp(pictureLayout()));
    return pixelsOf(picture);
}

struct ProfileCase
{
    std::string name;
    // Called when the test runs, so registering the table does not build the files.
    std::function<BmpLayout()> layout;
    // The profile the reader hands over; empty for none.
    std::vector<std::uint8_t> profile;
};

// Failure messages name the row.
void PrintTo(const ProfileCase &row, std::ostream *out)
{
    *out << row.name;
}

class ProfileTest : public testing::TestWithParam<ProfileCase>
{};

// The full read and the thumbnail are both checked for the same profile. An ignored profile must
// come out empty while the pixels are still complete.
TEST_P(ProfileTest, IsHandedOverWithUnchangedPixels)
{
    const std::vector<std::uint8_t> file = buildBmp(GetParam().layout());
    const BmpImage image = readBitmapBytes(file, {});
    EXPECT_EQ(image.iccProfile, GetParam().profile);
    EXPECT_FALSE(image.embedded);
    EXPECT_EQ(std::vector<std::uint32_t>(image.pixels.begin(), image.pixels.end()),
              picturePixels());

    // The thumbnail has its own entry point, which must hand over the profile just as the full
    // read does.
    const Thumbnail thumbnail = thumbnailOfBytes(file, 2, {});
    EXPECT_EQ(thumbnail.iccProfile, GetParam().profile);
}

// The refused rows change one field of a file that is otherwise valid. The profile is the last
// thing in the file, so one more byte of size already reaches past the end. The offset 0xfffffff0
// tests the arithmetic: with 14 and 300 added, a 32-bit sum would wrap round to 298 and look as if
// it lay inside the file. An offset of 4 is byte 18 of the file, within the headers.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileTest,
    testing::Values(
        ProfileCase{"AfterThePixels", [] { return withProfile(300); }, profileBytes(300)},
        ProfileCase{"AfterAGap", [] { return withProfile(129, 20); }, profileBytes(129)},
        ProfileCase{"OneByte", [] { return withProfile(1); }, profileBytes(1)},
        ProfileCase{"EndsOneByteBeyondTheFile",
                    [] { return changed(withProfile(300), [](BmpLayout &l) { ++l.profileSize; }); },
                    {}},
        ProfileCase{"StartsBeyondTheFile",
                    [] {
                        return changed(withProfile(300),
                                       [](BmpLayout &l) { l.profileData = 0xfffffff0; });
                    },
                    {}},
        ProfileCase{"SizeBeyondAnyFile",
                    [] {
                        return changed(withProfile(300),
                                       [](BmpLayout &l) { l.profileSize = 0xffffffff; });
                    },
                    {}},
        ProfileCase{
            "SizeZero",
            [] { return changed(withProfile(300), [](BmpLayout &l) { l.profileSize = 0; }); },
            {}},
        ProfileCase{
            "InsideTheHeaders",
            [] { return changed(withProfile(300), [](BmpLayout &l) { l.profileData = 4; }); },
            {}},
        ProfileCase{"TypeIsNotEmbedded",
                    [] {
                        return changed(withProfile(300),
                                       [](BmpLayout &l) { l.colorSpaceType = 0x73524742; });
                    },
                    {}},
        ProfileCase{"NoProfileAtAll", pictureLayout, {}}),
    RowName());

TEST(ProfileTest, LinkedProfileIsNeverOpened)
{
    // The profile's file exists and could be read; the picture must not make the program read it.
    TempFolder folder;
    writeFileBytes(folder.file("linked.icc"), profileBytes(200));
    BmpLayout layout = pictureLayout();
    layout.colorSpaceType = kProfileLinked;
    const std::string name = folder.file("linked.icc");
    layout.trailer.assign(name.begin(), name.end());
    // The name is stored with a terminating zero, which profileSize below includes.
    layout.trailer.push_back(0);
    // Offset and size describe the name correctly, so a reader that ignored the type would hand
    // over the name as a profile and fail the check for an empty one.
    layout.profileData = trailerOffset(layout) - kFileHeaderSize;
    layout.profileSize = static_cast<std::uint32_t>(layout.trailer.size());

    const BmpImage image = readBitmapBytes(buildBmp(layout), {});
    EXPECT_TRUE(image.iccProfile.empty());
    EXPECT_EQ(std::vector<std::uint32_t>(image.pixels.begin(), image.pixels.end()),
              picturePixels());
}

// The bound is inclusive: 16777216 bytes are handed over whole, while one byte more leaves the
// profile empty and the six pixels still read.
TEST(ProfileTest, LargestProfileIsReadAndOneByteMoreIsNot)
{
    const BmpImage largest = readBitmapBytes(buildBmp(withProfile(kLargestProfile)), {});
    EXPECT_EQ(largest.iccProfile.size(), kLargestProfile);
    EXPECT_EQ(largest.iccProfile, profileBytes(kLargestProfile));

    const BmpImage tooLarge = readBitmapBytes(buildBmp(withProfile(kLargestProfile + 1)), {});
    EXPECT_TRUE(tooLarge.iccProfile.empty());
    EXPECT_EQ(tooLarge.pixels.size(), 6u);
}

TEST(ProfileTest, ProfileOfRunLengthPictureFollowsItsStream)
{
    BmpLayout layout;
    layout.headerSize = kV5HeaderSize;
    layout.width = 4;
    layout.height = 1;
    layout.bitCount = 8;
    layout.compression = kBiRle8;
    layout.palette = {colorFromRgb(9, 8, 7)};
    // A run of four pixels of entry 0, then the end of the bitmap. The profile starts right after
    // these bytes, so reading it must not depend on the size of the decoded picture.
    layout.pixelData = {4, 0, 0, 1};
    layout.colorSpaceType = kProfileEmbedded;
    layout.trailer = profileBytes(50);
    layout.profileData = trailerOffset(layout) - kFileHeaderSize;
    layout.profileSize = 50;

    const BmpImage image = readBitmapBytes(buildBmp(layout), {});
    EXPECT_EQ(image.iccProfile, profileBytes(50));
    EXPECT_EQ(std::vector<std::uint32_t>(image.pixels.begin(), image.pixels.end()),
              std::vector<std::uint32_t>(4, pixelFromColor(colorFromRgb(9, 8, 7))));
}

// Reading by path and reading from memory must agree on profile and pixels. The gap of 3 bytes
// makes the stored offset matter in both.
TEST(ProfileTest, FileReadsAsItsBytesDo)
{
    TempFolder folder;
    const std::vector<std::uint8_t> file = buildBmp(withProfile(77, 3));
    writeFileBytes(folder.file("profile.bmp"), file);
    const BmpImage fromFile = readBitmapFile(folder.file("profile.bmp"), {});
    EXPECT_EQ(fromFile.iccProfile, profileBytes(77));
    EXPECT_EQ(fromFile.pixels, readBitmapBytes(file, {}).pixels);
    EXPECT_EQ(thumbnailOfFile(folder.file("profile.bmp"), 2, {}).iccProfile, profileBytes(77));
}

// Picture takes only the pixels, so a file with a profile must load exactly like the one without.
TEST(ProfileTest, PictureLoadIgnoresTheProfile)
{
    Picture picture;
    loadBitmapBytes(picture, buildBmp(withProfile(64)));
    EXPECT_EQ(pixelsOf(picture), picturePixels());
}

} // namespace
