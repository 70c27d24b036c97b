/*
 * Builds repeatable test input from sizes and seeds, moves whole files between disk and memory,
 * and gives a test a scratch folder that lasts as long as its TempFolder object. The generators
 * keep no state between calls, so a failing case can be made again from the same arguments.
 */
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

std::vector<std::uint32_t> pixelsOf(const Picture &picture)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            pixels.push_back(picture.pixel(x, y));
        }
    }
    return pixels;
}

Picture randomPicture(int width, int height, unsigned seed)
{
    Picture picture;
    picture.setHeight(height);
    picture.setWidth(width);
    std::mt19937 random(seed);
    // The standard fixes the numbers mt19937 yields but not how a distribution maps them, so a
    // seed's colours may differ between standard libraries.
    std::uniform_int_distribution<std::uint32_t> colors(0, 0xffffff);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, colors(random));
        }
    }
    return picture;
}

std::vector<std::uint8_t> patternBytes(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The step 2 * seed + 5 is odd, so any 256 bytes in a row are all different, and then the
        // pattern repeats. Seed 1 steps by 7: 1, 8, 15.
        bytes[i] = static_cast<std::uint8_t>(i * (2 * seed + 5) + seed);
    }
    return bytes;
}

std::uint32_t expandChannel(std::uint32_t value, int bits)
{
    // Needs bits of at least 1, as 0 would make the divisor 0. With 5 bits the maximum is 31, and
    // 16 becomes 131.6, rounded to 132.
    const double maximum = std::ldexp(1.0, bits) - 1.0;
    return static_cast<std::uint32_t>(std::lround(value * 255.0 / maximum));
}

std::string cannotCreate(const std::string &fileName)
{
    return "ファイル " + fileName + " を作成できません";
}

std::vector<std::uint8_t> readFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // Stream buffer iterators take every byte as it is, white space included; an empty file gives
    // an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "picture-test-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so it needs a modifiable buffer, which then
    // holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // With an error code, a failed removal is not thrown out of the destructor, which would end
    // the test program.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting lets a test compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}
