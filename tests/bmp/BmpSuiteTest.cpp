// The "good" files of an independent BMP test suite: each must decode to exactly the pixels of
// its reference image (binary PPM).

#include "bmp/BitmapFile.h"
#include "picture/Picture.h"
#include "tests/support/TestSupport.h"

#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Decodes the bitmaps of a test suite on disk and compares them pixel by pixel with reference
// images. Each row of kSuite pairs a bitmap with a reference; readPpm turns the reference into the
// same pixel form that pixelsOf gives for the loaded picture. A separate test compares kSuite with
// the list that comes with the suite. The suite's directory is fixed at build time by a macro.
const std::string kSuiteDir = VRELL_BMPSUITE_DIR;

struct Reference
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Netpbm P6 with a maxval of 255: a text header, then red, green and blue bytes per pixel.
Reference readPpm(const std::string &path)
{
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    std::string text(bytes.begin(), bytes.end());
    std::istringstream header(text);
    std::string magic;
    int maxValue = 0;
    Reference reference;
    // Reads four fields split by whitespace, so the header must not contain '#' comment lines.
    // After "P6\n127 64\n255" the position is 13, the newline is byte 13 and the samples start at
    // 14.
    header >> magic >> reference.width >> reference.height >> maxValue;
    EXPECT_EQ(magic, "P6");
    // A larger maximum would mean two bytes a sample, which the loop below does not read.
    EXPECT_EQ(maxValue, 255);
    // A single whitespace byte separates the header from the samples.
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    const auto count =
        static_cast<std::size_t>(reference.width) * static_cast<std::size_t>(reference.height);
    EXPECT_EQ(bytes.size(), start + count * 3) << path;
    // The size check above does not stop the function, so the loop also ends before a pixel whose
    // third byte lies past the end of the file.
    for (std::size_t i = 0; i < count && start + i * 3 + 2 < bytes.size(); ++i) {
        const std::uint8_t *rgb = bytes.data() + start + i * 3;
        reference.pixels.push_back(pixelFromColor(colorFromRgb(rgb[0], rgb[1], rgb[2])));
    }
    return reference;
}

struct SuiteCase
{
    std::string bitmap;
    // Several bitmaps may share a reference, as they store the same picture in different ways.
    std::string reference;
};

// Failure messages name the row.
void PrintTo(const SuiteCase &row, std::ostream *out)
{
    *out << row.bitmap;
}

// Test names allow only letters, digits and underscores, so "pal8-0.bmp" becomes "pal8_0". Names
// must stay unique after this change.
std::string rowName(const SuiteCase &suiteCase)
{
    std::string name;
    for (const char c : suiteCase.bitmap.substr(0, suiteCase.bitmap.find('.'))) {
        // std::isalnum is undefined for negative values, which a plain char may hold.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

const std::vector<SuiteCase> kSuite = {
    {"pal1.bmp", "pal1.ppm"},
    {"pal1wb.bmp", "pal1.ppm"},
    {"pal1bg.bmp", "pal1bg.ppm"},
    {"pal4.bmp", "pal4.ppm"},
    {"pal4gs.bmp", "pal4gs.ppm"},
    {"pal4rle.bmp", "pal4.ppm"},
    {"pal8.bmp", "pal8.ppm"},
    {"pal8-0.bmp", "pal8.ppm"},
    {"pal8gs.bmp", "pal8gs.ppm"},
    {"pal8rle.bmp", "pal8.ppm"},
    {"pal8w126.bmp", "pal8w126.ppm"},
    {"pal8w125.bmp", "pal8w125.ppm"},
    {"pal8w124.bmp", "pal8w124.ppm"},
    {"pal8topdown.bmp", "pal8.ppm"},
    {"pal8nonsquare.bmp", "pal8nonsquare-e.ppm"},
    {"pal8os2.bmp", "pal8.ppm"},
    {"pal8v4.bmp", "pal8.ppm"},
    {"pal8v5.bmp", "pal8.ppm"},
    {"rgb16.bmp", "rgb16.ppm"},
    {"rgb16bfdef.bmp", "rgb16.ppm"},
    {"rgb16-565.bmp", "rgb16-565.ppm"},
    {"rgb16-565pal.bmp", "rgb16-565.ppm"},
    {"rgb24.bmp", "rgb24.ppm"},
    {"rgb24pal.bmp", "rgb24.ppm"},
    {"rgb32.bmp", "rgb24.ppm"},
    {"rgb32bfdef.bmp", "rgb24.ppm"},
    {"rgb32bf.bmp", "rgb24.ppm"},
};

class BmpSuiteTest : public testing::TestWithParam<SuiteCase>
{};

TEST_P(BmpSuiteTest, DecodesExactly)
{
    const Reference reference = readPpm(kSuiteDir + "/reference/" + GetParam().reference);
    Picture picture;
    loadBitmapFile(picture, kSuiteDir + "/g/" + GetParam().bitmap);
    EXPECT_EQ(picture.width(), reference.width);
    EXPECT_EQ(picture.height(), reference.height);
    EXPECT_EQ(pixelsOf(picture), reference.pixels);
}

INSTANTIATE_TEST_SUITE_P(GoodFiles, BmpSuiteTest, testing::ValuesIn(kSuite),
                         [](const auto &row) { return rowName(row.param); });

// The table above is the suite's own list of files and references, nothing left out.
TEST(BmpSuiteListTest, TableMatchesSuiteList)
{
    std::ifstream list(kSuiteDir + "/expected.tsv");
    // Stops here, as without the list the comparison below would say nothing useful.
    ASSERT_TRUE(list) << "the suite is missing at " << kSuiteDir;
    std::set<std::pair<std::string, std::string>> listed;
    std::string bitmap;
    std::string reference;
    while (list >> bitmap >> reference) {
        listed.emplace(bitmap, reference);
    }
    // Sets make the order of the rows irrelevant. The prefixes are added because the list gives
    // paths from the suite's root.
    std::set<std::pair<std::string, std::string>> tabled;
    for (const SuiteCase &suiteCase : kSuite) {
        tabled.emplace("g/" + suiteCase.bitmap, "reference/" + suiteCase.reference);
    }
    // Pins the size of the list itself, so a cut list with a table cut to match still fails. A
    // change in the number of files needs this figure and kSuite updated together.
    EXPECT_EQ(listed.size(), 27u);
    EXPECT_EQ(tabled, listed);
}

} // namespace
