#include "decoder/PngFacts.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Chunk length, type and CRC around the data.
constexpr std::uint64_t kChunkOverhead = 12;
// A colour profile larger than this is no real one; inflating stops there.
constexpr std::size_t kMaxProfileBytes = std::size_t{16} * 1024 * 1024;
// Only chunks this small are read whole; IDAT and other large ones are passed over.
constexpr std::uint32_t kMaxReadChunk = 1024 * 1024;
// How far from the end of the file an eXIf chunk after the picture's data is looked for.
constexpr std::uint64_t kTailBytes = 1024 * 1024;
constexpr std::uint32_t kGammaOfSrgb = 45455;
constexpr std::array<std::uint32_t, 8> kSrgbChromaticities = {31270, 32900, 64000, 33000,
                                                              30000, 60000, 15000, 6000};
// Encoders round the chromaticities differently in the last digit.
constexpr std::uint32_t kChromaticityTolerance = 10;
constexpr int kRgbColourType = 2;

std::uint32_t bigEndian32(const std::uint8_t *bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::uint16_t bigEndian16(const std::uint8_t *bytes)
{
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

bool readAt(int fd, std::uint64_t offset, std::uint8_t *to, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, to + done, count - done, static_cast<off_t>(offset + done));
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// An eXIf chunk after the picture's data, as some encoders write it: looked for in the file's last
// kTailBytes after start, as a chunk whose CRC holds and from which the chunk list runs on to the
// IEND chunk that ends the file. Empty when there is none.
std::vector<std::uint8_t> trailingExif(int fd, std::uint64_t start)
{
    struct stat file
    {};
    if (::fstat(fd, &file) != 0 || file.st_size <= 0) {
        return {};
    }
    const auto size = static_cast<std::uint64_t>(file.st_size);
    const std::uint64_t from = size - std::min(size - std::min(start, size), kTailBytes);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - from));
    if (tail.size() < 2 * kChunkOverhead || !readAt(fd, from, tail.data(), tail.size())) {
        return {};
    }
    // Whether the chunks from at run on to IEND at the end of the tail.
    const auto endsTheFile = [&](std::size_t at) {
        while (at + kChunkOverhead <= tail.size()) {
            const std::uint64_t next = at + kChunkOverhead + bigEndian32(&tail[at]);
            if (std::memcmp(&tail[at + 4], "IEND", 4) == 0) {
                return next == tail.size();
            }
            at = static_cast<std::size_t>(std::min<std::uint64_t>(next, tail.size()));
        }
        return false;
    };
    const std::string_view bytes(reinterpret_cast<const char *>(tail.data()), tail.size());
    for (std::size_t type = bytes.find("eXIf", 4); type != std::string_view::npos;
         type = bytes.find("eXIf", type + 1)) {
        const std::size_t chunk = type - 4;
        const std::uint64_t length = bigEndian32(&tail[chunk]);
        if (chunk + kChunkOverhead + length > tail.size()) {
            continue;
        }
        const std::uint8_t *data = &tail[type + 4];
        const auto crc = static_cast<std::uint32_t>(
            crc32(crc32(0, &tail[type], 4), data, static_cast<uInt>(length)));
        if (crc == bigEndian32(data + length) &&
            endsTheFile(chunk + kChunkOverhead + static_cast<std::size_t>(length))) {
            return {data, data + length};
        }
    }
    return {};
}

// iCCP: a profile name of 1 to 79 bytes, a zero, the compression method (0, zlib) and the
// compressed profile.
std::vector<std::uint8_t> inflateProfile(std::span<const std::uint8_t> data)
{
    const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
    if (end == data.end() || end + 2 > data.end() || *(end + 1) != 0) {
        return {};
    }
    const std::span<const std::uint8_t> compressed(end + 2, data.end());
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return {};
    }
    std::vector<std::uint8_t> profile;
    std::uint8_t chunk[64 * 1024];
    stream.next_in = const_cast<std::uint8_t *>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    while (result == Z_OK && profile.size() <= kMaxProfileBytes) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        profile.insert(profile.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || profile.size() > kMaxProfileBytes) {
        return {};
    }
    return profile;
}

} // namespace

bool PngFacts::gammaMeansSrgb() const
{
    if (!gamma || *gamma != kGammaOfSrgb || !icc.empty()) {
        return false;
    }
    if (!chromaticities) {
        return true;
    }
    for (std::size_t i = 0; i < kSrgbChromaticities.size(); ++i) {
        const std::uint32_t value = (*chromaticities)[i];
        const std::uint32_t want = kSrgbChromaticities[i];
        if (value + kChromaticityTolerance < want || value > want + kChromaticityTolerance) {
            return false;
        }
    }
    return true;
}

bool PngFacts::hasDeepTransparentColour() const
{
    return colourType == kRgbColourType && bitDepth == 16 && transparentColour.has_value();
}

PngFacts readPngFacts(int fd)
{
    PngFacts facts;
    std::uint8_t signature[sizeof kSignature];
    if (!readAt(fd, 0, signature, sizeof signature) ||
        std::memcmp(signature, kSignature, sizeof kSignature) != 0) {
        return facts;
    }
    std::uint64_t at = sizeof kSignature;
    std::vector<std::uint8_t> data;
    for (;;) {
        std::uint8_t head[8];
        if (!readAt(fd, at, head, sizeof head)) {
            break;
        }
        const std::uint32_t length = bigEndian32(head);
        const std::string_view type(reinterpret_cast<const char *>(head + 4), 4);
        if (type == "IEND" || length > 0x7fffffffu) {
            break;
        }
        if (type == "IDAT") {
            // Everything else read here comes before the picture's data (W3C PNG, 5.6); what
            // follows is thousands of IDAT chunks as a rule, whose heads are not worth a read each.
            if (facts.exif.empty()) {
                facts.exif = trailingExif(fd, at);
            }
            break;
        }
        const bool wanted = type == "IHDR" || type == "iCCP" || type == "sRGB" || type == "gAMA" ||
                            type == "cHRM" || type == "eXIf" || type == "tRNS";
        if (wanted && length <= kMaxReadChunk) {
            data.resize(length);
            if (!readAt(fd, at + 8, data.data(), length)) {
                break;
            }
            if (type == "IHDR" && length >= 13) {
                facts.bitDepth = data[8];
                facts.colourType = data[9];
            } else if (type == "iCCP") {
                facts.icc = inflateProfile(data);
            } else if (type == "sRGB") {
                facts.srgb = true;
            } else if (type == "gAMA" && length == 4) {
                facts.gamma = bigEndian32(data.data());
            } else if (type == "cHRM" && length == 32) {
                std::array<std::uint32_t, 8> values{};
                for (std::size_t i = 0; i < values.size(); ++i) {
                    values[i] = bigEndian32(data.data() + 4 * i);
                }
                facts.chromaticities = values;
            } else if (type == "eXIf") {
                facts.exif = data;
            } else if (type == "tRNS" && facts.colourType == kRgbColourType && length == 6) {
                facts.transparentColour = std::array<std::uint16_t, 3>{
                    bigEndian16(data.data()), bigEndian16(data.data() + 2),
                    bigEndian16(data.data() + 4)};
                facts.transparencyOffset = at;
                facts.transparencyLength = length + kChunkOverhead;
            }
        }
        at += std::uint64_t{length} + kChunkOverhead;
    }
    return facts;
}
