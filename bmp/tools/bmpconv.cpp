// bmpconv IN OUT: reads IN with the program's bitmap reader and writes OUT with its bitmap writer
// when OUT ends in .bmp, or as a binary PPM (P6) when it ends in .ppm. A developer tool for tests,
// benchmarks and the fuzz corpus. On failure it prints the program's message and exits with 1.

#include "bmp/BitmapFile.h"
#include "bmp/BmpHeader.h"
#include "bmp/BmpWriter.h"
#include "picture/Picture.h"
#include "picture/PictureErrors.h"
#include "storage/FileSource.h"
#include "storage/PpmFile.h"
#include "storage/ReplacingFile.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

enum class OutputFormat
{
    Bmp,
    Ppm,
    Unknown,
};

OutputFormat outputFormatOf(const std::string &fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) {
        return OutputFormat::Unknown;
    }
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "bmp") {
        return OutputFormat::Bmp;
    }
    return extension == "ppm" ? OutputFormat::Ppm : OutputFormat::Unknown;
}

// Refuses, from the header alone, a picture too large for a BMP file to hold (the format's 4 GiB),
// with the writer's message: decoding it first could take most of the machine's memory and
// minutes, only for the write to fail.
void requireFitsBmp(const std::string &fileName)
{
    FileSource source(fileName);
    if (source.remaining() > 0) {
        const BmpHeader header = BmpHeader::read(source);
        BmpWriter::fileSize(header.width, header.height);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The out-of-memory message is the system's own, in the user's language.
    std::setlocale(LC_ALL, "");
    if (argc != 3 || outputFormatOf(argv[2]) == OutputFormat::Unknown) {
        std::fputs("usage: bmpconv IN OUT.bmp|OUT.ppm\n", stderr);
        return kExitUsage;
    }
    try {
        if (outputFormatOf(argv[2]) == OutputFormat::Bmp) {
            requireFitsBmp(argv[1]);
        }
        // The tool shows nothing, so it is bound by memory alone: the one copy it holds must fit
        // into what is available now.
        Picture picture;
        loadBitmapFile(picture, argv[1], PictureLimits::ofAvailableMemory(1));
        if (outputFormatOf(argv[2]) == OutputFormat::Bmp) {
            saveBitmapFile(picture, argv[2]);
        } else {
            savePpm(picture, argv[2]);
        }
    } catch (const PictureError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kExitFailure;
    }
    return 0;
}
