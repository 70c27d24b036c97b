/*
 * Makes JPEG files in memory with libjpeg, from raw samples to finished bytes, and lengthens
 * finished progressive files by copying one of their scans. The writer follows libjpeg's fixed
 * sequence of set-up, start, extra markers, rows and finish, so its steps cannot be reordered
 * freely. The scan copier decodes nothing: it steps from marker to marker with segmentLength, then
 * cuts and joins the bytes.
 */
#include "tests/files/JpegWriter.h"

#include "tests/files/ForeignFiles.h"

// jpeglib.h needs stdio's FILE declared before it.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr std::uint8_t kSos = 0xda;
constexpr std::uint8_t kEoi = 0xd9;

// The length of the marker segment at at (its two length bytes included), or 0 for a marker
// without one.
int segmentLength(const QByteArray &jpeg, qsizetype at)
{
    // at is the offset of the marker's 0xff, and the length is big-endian: ff c4 00 1f gives 31.
    // The caller makes sure that four bytes remain from at.
    const auto marker = static_cast<std::uint8_t>(jpeg[at + 1]);
    if (marker == 0xd8 || marker == kEoi || (marker >= 0xd0 && marker <= 0xd7)) {
        return 0;
    }
    return (static_cast<std::uint8_t>(jpeg[at + 2]) << 8) | static_cast<std::uint8_t>(jpeg[at + 3]);
}

} // namespace

QByteArray JpegWriter::write(int width, int height, const std::vector<std::uint8_t> &samples,
                             const Options &options)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The standard handler ends the process on a fatal libjpeg error, so no error check follows
    // the calls below.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    switch (options.inks) {
    case Inks::Rgb:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        break;
    case Inks::Grey:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    case Inks::AdobeCmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    }
    // The defaults are derived from in_color_space, which must be set by now. Quality and
    // progression adjust those defaults, so they come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (options.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline.
    if (options.orientation != 0) {
        const QByteArray exif =
            QByteArray("Exif\0\0", 6) +
            ForeignFiles::exifOrientation(static_cast<quint16>(options.orientation));
        jpeg_write_marker(&info, kApp1, reinterpret_cast<const JOCTET *>(exif.constData()),
                          static_cast<unsigned>(exif.size()));
    }
    if (!options.icc.isEmpty()) {
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(options.icc.constData()),
                               static_cast<unsigned>(options.icc.size()));
    }
    const auto components = static_cast<std::size_t>(info.input_components);
    // Each row goes through a copy, as libjpeg takes a non-const pointer and CMYK values are
    // inverted on the way. samples must hold width * height * components bytes.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * components);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *from = samples.data() + static_cast<std::size_t>(y) *
                                                        static_cast<std::size_t>(width) *
                                                        components;
        for (std::size_t i = 0; i < row.size(); ++i) {
            row[i] = options.inks == Inks::AdobeCmyk ? static_cast<std::uint8_t>(255 - from[i])
                                                     : from[i];
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Destroying the compressor leaves the memory buffer to the caller, so the bytes are copied
    // out and the buffer is freed here.
    QByteArray bytes(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

QByteArray JpegWriter::withRepeatedScan(const QByteArray &progressive, int count)
{
    // Walk the markers (ITU-T T.81, annex B) to the first scan of AC coefficients (Ss > 0) and
    // the entropy-coded data after it, which runs to the next marker that is not a stuffed 0xff
    // or a restart.
    qsizetype at = 2;
    while (at + 4 <= progressive.size()) {
        EXPECT_EQ(static_cast<std::uint8_t>(progressive[at]), 0xff);
        const auto marker = static_cast<std::uint8_t>(progressive[at + 1]);
        const int length = segmentLength(progressive, at);
        if (marker != kSos) {
            // The length counts its own two bytes but not the marker's, hence the 2.
            at += 2 + length;
            continue;
        }
        const auto components = static_cast<std::uint8_t>(progressive[at + 4]);
        // The scan header has a component count, two bytes for each component, then Ss: with one
        // component, Ss is at at + 7.
        const auto spectralStart = static_cast<std::uint8_t>(progressive[at + 5 + 2 * components]);
        qsizetype end = at + 2 + length;
        while (end + 1 < progressive.size() &&
               !(static_cast<std::uint8_t>(progressive[end]) == 0xff && progressive[end + 1] != 0 &&
                 !(static_cast<std::uint8_t>(progressive[end + 1]) >= 0xd0 &&
                   static_cast<std::uint8_t>(progressive[end + 1]) <= 0xd7))) {
            ++end;
        }
        if (spectralStart > 0) {
            const QByteArray scan = progressive.mid(at, end - at);
            // The copies come straight after the scan, before a later segment can replace the
            // Huffman tables they need. A count of 0 gives the same bytes back.
            return progressive.left(end) + scan.repeated(count) + progressive.mid(end);
        }
        at = end;
    }
    // A baseline file ends up here, since its scans have Ss 0. The failure does not stop the test,
    // so the input is returned as it came.
    ADD_FAILURE() << "the JPEG has no AC scan";
    return progressive;
}
