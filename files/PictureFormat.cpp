#include "files/PictureFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Signature
{
    std::string_view bytes;
    std::size_t offset;
    PictureFormat::Kind kind;
    const char *name;
};

using namespace std::string_view_literals;

// Each format's own opening bytes, as its documentation gives them.
const Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n"sv, 0, PictureFormat::Kind::Foreign, "png"},
    {"\xff\xd8\xff"sv, 0, PictureFormat::Kind::Foreign, "jpeg"},
    {"GIF87a"sv, 0, PictureFormat::Kind::Foreign, "gif"},
    {"GIF89a"sv, 0, PictureFormat::Kind::Foreign, "gif"},
    {"WEBP"sv, 8, PictureFormat::Kind::Foreign, "webp"},
    {"II*\0"sv, 0, PictureFormat::Kind::Foreign, "tiff"},
    {"MM\0*"sv, 0, PictureFormat::Kind::Foreign, "tiff"},
    {"II+\0"sv, 0, PictureFormat::Kind::Foreign, "tiff"},
    {"MM\0+"sv, 0, PictureFormat::Kind::Foreign, "tiff"},
    {"\x8aMNG\r\n\x1a\n"sv, 0, PictureFormat::Kind::TurnedAway, "MNG"},
    {"\x8bJNG\r\n\x1a\n"sv, 0, PictureFormat::Kind::TurnedAway, "JNG"},
    {"icns"sv, 0, PictureFormat::Kind::TurnedAway, "ICNS"},
    {"\0\0\0\x0cjP  \r\n\x87\n"sv, 0, PictureFormat::Kind::TurnedAway, "JPEG 2000"},
    {"\xff\x4f\xff\x51"sv, 0, PictureFormat::Kind::TurnedAway, "JPEG 2000"},
    {"/* XPM */"sv, 0, PictureFormat::Kind::TurnedAway, "XPM"},
    {"#define "sv, 0, PictureFormat::Kind::TurnedAway, "XBM"},
    {"<svg"sv, 0, PictureFormat::Kind::TurnedAway, "SVG"},
    {"<?xml"sv, 0, PictureFormat::Kind::TurnedAway, "SVG"},
};

const char *const kOpenPatterns[] = {"*.bmp", "*.dib", "*.gif", "*.ico",  "*.jpeg",
                                     "*.jpg", "*.pbm", "*.pgm", "*.png",  "*.pnm",
                                     "*.ppm", "*.tga", "*.tif", "*.tiff", "*.webp"};

std::uint16_t little16(std::span<const std::uint8_t> head, std::size_t at)
{
    return static_cast<std::uint16_t>(head[at] | head[at + 1] << 8);
}

std::uint32_t little32(std::span<const std::uint8_t> head, std::size_t at)
{
    return std::uint32_t{little16(head, at)} | std::uint32_t{little16(head, at + 2)} << 16;
}

bool startsWith(std::span<const std::uint8_t> head, std::size_t offset, std::string_view bytes)
{
    return head.size() >= offset + bytes.size() &&
           std::memcmp(head.data() + offset, bytes.data(), bytes.size()) == 0;
}

// A Windows icon or cursor directory (ICONDIR): reserved 0, type 1 (icon) or 2 (cursor), at least
// one entry, and a first entry whose image lies after the directory and within the file. A TGA
// without an image ID begins with the same bytes as a cursor, 00 00 02 00, but then tells no
// count of entries there.
std::optional<std::uint16_t> iconType(std::span<const std::uint8_t> head, std::uint64_t fileSize)
{
    constexpr std::size_t kDirectory = 6;
    constexpr std::size_t kEntry = 16;
    if (head.size() < kDirectory + kEntry || little16(head, 0) != 0) {
        return std::nullopt;
    }
    const std::uint16_t type = little16(head, 2);
    const std::uint16_t count = little16(head, 4);
    if ((type != 1 && type != 2) || count == 0) {
        return std::nullopt;
    }
    // The first entry: width, height, colours, reserved (0), planes or hotspot, bit count or
    // hotspot, size of the image, offset of the image.
    const std::uint32_t size = little32(head, kDirectory + 8);
    const std::uint32_t offset = little32(head, kDirectory + 12);
    if (head[kDirectory + 3] != 0 || size == 0 || offset < kDirectory + kEntry * count ||
        std::uint64_t{offset} + size > fileSize) {
        return std::nullopt;
    }
    return type;
}

// A Truevision TGA header (Truevision TGA format, version 2.0): it has no signature, so its
// fields must make sense together. An image type of 1 to 3 (colour-mapped, true-colour, black and
// white) or the same run-length encoded (9 to 11), a colour map exactly when the type needs one,
// a pixel depth the type allows, and a size.
bool isTga(std::span<const std::uint8_t> head, std::uint64_t fileSize)
{
    constexpr std::size_t kHeader = 18;
    if (head.size() < kHeader || fileSize < kHeader) {
        return false;
    }
    const std::uint8_t mapType = head[1];
    const std::uint8_t imageType = head[2];
    const std::uint8_t baseType = imageType & 0x07u;
    if ((imageType & ~0x0bu) != 0 || baseType < 1 || baseType > 3 || mapType > 1 ||
        (baseType == 1) != (mapType == 1)) {
        return false;
    }
    const std::uint16_t mapLength = little16(head, 5);
    const std::uint8_t mapDepth = head[7];
    if (mapType == 1 && (mapLength == 0 ||
                         (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32))) {
        return false;
    }
    const std::uint16_t width = little16(head, 12);
    const std::uint16_t height = little16(head, 14);
    const std::uint8_t depth = head[16];
    const bool depthFits = baseType == 1 ? depth == 8
                           : baseType == 3
                               ? depth == 8
                               : depth == 15 || depth == 16 || depth == 24 || depth == 32;
    // The descriptor's two top bits are reserved, 0 in every file but the oldest.
    return width > 0 && height > 0 && depthFits && (head[17] & 0xc0u) == 0;
}

} // namespace

PictureFormat PictureFormat::of(std::span<const std::uint8_t> head, std::uint64_t fileSize)
{
    if (startsWith(head, 0, "BM")) {
        return {Kind::Bitmap, QByteArrayLiteral("bmp")};
    }
    for (const Signature &signature : kSignatures) {
        if (startsWith(head, signature.offset, signature.bytes) &&
            (signature.offset == 0 || startsWith(head, 0, "RIFF"))) {
            return {signature.kind, QByteArray(signature.name)};
        }
    }
    // The netpbm formats: "P1" to "P6", then white space (Netpbm's pbm(5), pgm(5), ppm(5)).
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
        std::isspace(head[2])) {
        return {Kind::Foreign, QByteArrayLiteral("ppm")};
    }
    if (const std::optional<std::uint16_t> type = iconType(head, fileSize)) {
        if (*type == 1) {
            return {Kind::Foreign, QByteArrayLiteral("ico")};
        }
        return {Kind::TurnedAway, QByteArrayLiteral("CUR")};
    }
    if (isTga(head, fileSize)) {
        return {Kind::Foreign, QByteArrayLiteral("tga")};
    }
    return {Kind::Bitmap, QByteArray()};
}

PictureFormat PictureFormat::ofFile(int fd)
{
    std::array<std::uint8_t, kSniffedBytes> head{};
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    struct stat status
    {};
    const std::uint64_t size =
        ::fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    return of(std::span(head.data(), got > 0 ? static_cast<std::size_t>(got) : 0), size);
}

QStringList PictureFormat::openPatterns()
{
    QStringList patterns;
    for (const char *pattern : kOpenPatterns) {
        patterns << QString::fromLatin1(pattern);
    }
    return patterns;
}
