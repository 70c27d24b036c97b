// vrell-convert [--preview SIDE] IN OUT: reads IN exactly as the program's Open does, whatever its
// format (the same code, the decoding helper included, the same limits and messages), and writes
// the picture to OUT: a bitmap for a name ending in .bmp, PNG for .png, binary PPM for .ppm. With
// --preview it makes the open dialog's preview instead: it prints the picture's size and writes
// the thumbnail, if there is one. A developer tool, so that tests, benchmarks and outside suites
// of picture files can check the decoding from outside. On a refused file it prints the
// program's message and exits with 1.

#include "files/PictureFile.h"
#include "files/ProgramLimits.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "storage/PpmFile.h"

#include <QString>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int usage()
{
    std::fputs("usage: vrell-convert [--preview SIDE] IN OUT.bmp|OUT.png|OUT.ppm\n", stderr);
    return kExitUsage;
}

bool endsWith(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size()) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(end[i])) != suffix[i]) {
            return false;
        }
    }
    return true;
}

void write(const Picture &picture, const char *fileName)
{
    if (endsWith(fileName, ".ppm")) {
        savePpm(picture, fileName);
    } else {
        PictureFile::save(picture, QString::fromLocal8Bit(fileName));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The out-of-memory message is the system's own, in the user's language.
    std::setlocale(LC_ALL, "");
    int side = 0;
    int first = 1;
    if (argc == 5 && std::strcmp(argv[1], "--preview") == 0) {
        const std::string_view text = argv[2];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
        if (error != std::errc() || end != text.data() + text.size() || side <= 0) {
            return usage();
        }
        first = 3;
    } else if (argc != 3) {
        return usage();
    }
    const char *in = argv[first];
    const char *out = argv[first + 1];
    if (!endsWith(out, ".bmp") && !endsWith(out, ".png") && !endsWith(out, ".ppm")) {
        return usage();
    }
    try {
        Picture picture;
        if (side > 0) {
            Thumbnail thumbnail =
                PictureFile::thumbnail(QString::fromLocal8Bit(in), side, programPictureLimits());
            std::printf("%d × %d\n", thumbnail.pictureWidth, thumbnail.pictureHeight);
            if (thumbnail.pixels.empty()) {
                return 0;
            }
            picture.setPixels(thumbnail.width, thumbnail.height,
                              PixelVector(thumbnail.pixels.begin(), thumbnail.pixels.end()));
        } else {
            PictureFile::load(picture, QString::fromLocal8Bit(in), programPictureLimits());
        }
        write(picture, out);
    } catch (const PictureError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kExitFailure;
    }
    return 0;
}
