/*
 * Makes and removes a benchmark's temporary folder, and fills a square picture with noise that is
 * the same on every run.
 */
#include "BenchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

BenchFolder::BenchFolder(const std::string &prefix)
{
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

BenchFolder::~BenchFolder()
{
    // Takes a failed removal as a code, since an exception leaving a destructor would end the
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Picture noisePicture(int side)
{
    Picture picture;
    picture.setHeight(side);
    picture.setWidth(side);
    // xorshift32: cheap, and no two neighbours alike.
    std::uint32_t state = 2463534242u;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            picture.setPixel(x, y, state & 0xffffffu);
        }
    }
    return picture;
}
