/*
 * Draws a repeatable test picture and turns it into image files of many formats, held in memory. A
 * table pairs each kind's name with a function that encodes a picture; PNG, GIF and TGA are
 * assembled here byte by byte, while the other formats go through the JPEG, BMP and foreign-file
 * helpers. The direct pixel loops read rows as QRgb, so the picture passed to a kind should be
 * 32-bit ARGB, as content makes it. Palette kinds depend on cellPalette and cellOf numbering the
 * colours alike.
 */
#include "tests/files/OrdinaryFiles.h"

#include "tests/bmp/BmpBuilder.h"
#include "tests/files/ForeignFiles.h"
#include "tests/files/JpegWriter.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A hash of a pixel's place: the noise of the content.
quint32 noise(int x, int y)
{
    // Unsigned products wrap modulo 2^32, so the same place gives the same hash on every run; (0,
    // 0) gives 0.
    quint32 h = static_cast<quint32>(x) * 0x9e3779b1u ^ static_cast<quint32>(y) * 0x85ebca77u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

// Integer luma whose weights add up to 256, so white stays 255 and the shift cannot leave the
// 8-bit range. Pure red gives 255 * 77 >> 8 = 76.
int greyOf(QRgb pixel)
{
    return (qRed(pixel) * 77 + qGreen(pixel) * 150 + qBlue(pixel) * 29) >> 8;
}

// Appends the low count bytes of value, highest first: 0x12345678 with a count of 2 appends 56 78.
// PNG header fields use this order.
void appendBigEndian(QByteArray &bytes, quint32 value, int count)
{
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) {
        bytes.append(static_cast<char>((value >> shift) & 0xffu));
    }
}

// The same for GIF and TGA fields, lowest byte first: 300 with a count of 2 appends 2c 01. Higher
// bits are dropped, so a two-byte size holds 65535 at most.
void appendLittleEndian(QByteArray &bytes, quint32 value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xffu));
    }
}

// A 16-bit sample of an 8-bit value whose low byte varies, so that bringing it down to 8 bits is
// a real rounding.
quint32 deep(int value, quint32 hash)
{
    // Times 257 repeats the byte, 0x80 becoming 0x8080, and the exclusive or touches the low byte
    // alone. A hash byte of 0x80 then gives 0x8000: the high byte is still the 8-bit value.
    return (static_cast<quint32>(value) * 257u) ^ (hash & 0xffu);
}

// The samples of a PNG of this colour type and depth made of the content.
QByteArray pngSamples(const QImage &content, int colourType, int bitDepth)
{
    // Types 0, 4, 2 and 6 have 1, 2, 3 and 4 channels. Palette files (type 3) do not come through
    // here; their indices are packed by the PngPalette entry.
    const int channels = colourType == 0 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
    const int bytesPerSample = bitDepth / 8;
    // The bytes start uninitialized because the loops below fill them exactly, with no padding
    // between rows, which is the layout png expects.
    QByteArray samples(qsizetype{content.width()} * content.height() * channels * bytesPerSample,
                       Qt::Uninitialized);
    auto *out = reinterpret_cast<quint8 *>(samples.data());
    for (int y = 0; y < content.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(content.constScanLine(y));
        for (int x = 0; x < content.width(); ++x) {
            const QRgb pixel = row[x];
            int values[4] = {qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)};
            // Grey types use the first slot for luma and the second for alpha. With type 0 there
            // is one channel, so the alpha is left out.
            if (colourType == 0 || colourType == 4) {
                values[0] = greyOf(pixel);
                values[1] = qAlpha(pixel);
            }
            // The shift skips the lowest hash bits, which content has partly used for its colours.
            // Each channel then takes a window four bits further on, so that the low bytes differ
            // between channels.
            const quint32 hash = noise(x, y) >> 8;
            for (int i = 0; i < channels; ++i) {
                if (bitDepth == 16) {
                    // PNG stores 16-bit samples high byte first, so the sample is split by hand,
                    // whatever the machine's byte order.
                    const quint32 sample = deep(values[i], hash >> (4 * i));
                    *out++ = static_cast<quint8>(sample >> 8);
                    *out++ = static_cast<quint8>(sample);
                } else {
                    *out++ = static_cast<quint8>(values[i]);
                }
            }
        }
    }
    return samples;
}

// The colour of a 3-3-2 cell's middle, with an alpha of its own: a palette that every pixel of
// the content finds its cell in.
QList<QRgb> cellPalette()
{
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i) {
        // The index is read as bits rrrgggbb, and the added 16 or 32 moves each value from the
        // cell's edge to its middle. Index 174 (101 011 10) gives red 176, green 112, blue 160 and
        // alpha 174 * 37 + 11 = 6449, which is 49 modulo 256. As 37 is odd, the 256 alphas all
        // differ.
        palette.append(qRgba(((i >> 5) << 5) + 16, (((i >> 2) & 7) << 5) + 16, ((i & 3) << 6) + 32,
                             (i * 37 + 11) & 0xff));
    }
    return palette;
}

// The inverse of cellPalette's numbering, so both must change together. (200, 100, 50) gives 6, 3
// and 0, thus index 204, whose colour is (208, 112, 32). The pixel's alpha plays no part.
int cellOf(QRgb pixel)
{
    return ((qRed(pixel) >> 5) << 5) | ((qGreen(pixel) >> 5) << 2) | (qBlue(pixel) >> 6);
}

// Indices come from cellOf and not from a search of the palette, so the palette must be in
// cellPalette's order.
QImage indexed(const QImage &content, const QList<QRgb> &palette)
{
    QImage image(content.size(), QImage::Format_Indexed8);
    image.setColorTable(palette);
    for (int y = 0; y < content.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(content.constScanLine(y));
        uchar *out = image.scanLine(y);
        for (int x = 0; x < content.width(); ++x) {
            out[x] = static_cast<uchar>(cellOf(row[x]));
        }
    }
    return image;
}

std::vector<std::uint8_t> jpegSamples(const QImage &content, JpegWriter::Inks inks)
{
    std::vector<std::uint8_t> samples;
    // Room for the larger case, four inks a pixel, so the vector does not grow during the loops.
    samples.reserve(static_cast<std::size_t>(content.width()) *
                    static_cast<std::size_t>(content.height()) * 4);
    for (int y = 0; y < content.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(content.constScanLine(y));
        for (int x = 0; x < content.width(); ++x) {
            const int red = qRed(row[x]);
            const int green = qGreen(row[x]);
            const int blue = qBlue(row[x]);
            if (inks == JpegWriter::Inks::AdobeCmyk) {
                // Black takes what the three have in common, each ink the rest of its colour's
                // absence.
                const int black = 255 - std::max({red, green, blue});
                // The brightest channel. Pixel (200, 100, 50) has black 55 and light 200, so the
                // inks are 0, 100 * 255 / 200 = 127 and 150 * 255 / 200 = 191.
                const int light = 255 - black;
                const auto ink = [&](int channel) {
                    // Pure black has no light to divide by; it is printed with black ink alone.
                    return light == 0 ? 0 : (light - channel) * 255 / light;
                };
                samples.insert(samples.end(), {static_cast<std::uint8_t>(ink(red)),
                                               static_cast<std::uint8_t>(ink(green)),
                                               static_cast<std::uint8_t>(ink(blue)),
                                               static_cast<std::uint8_t>(black)});
            } else {
                samples.insert(samples.end(),
                               {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                static_cast<std::uint8_t>(blue)});
            }
        }
    }
    return samples;
}

// Alpha is lost here, as jpegSamples passes on only colours or inks.
QByteArray jpeg(const QImage &content, JpegWriter::Inks inks, bool progressive)
{
    JpegWriter::Options options;
    options.inks = inks;
    options.progressive = progressive;
    options.quality = 90;
    return JpegWriter::write(content.width(), content.height(), jpegSamples(content, inks),
                             options);
}

QByteArray bitmapWithAlpha(const QImage &content)
{
    // A version-5 header with the masks of the usual layout, 0xAARRGGBB, as image editors write
    // it (Windows GDI, BITMAPV5HEADER).
    BmpLayout layout;
    layout.headerSize = 124;
    layout.width = content.width();
    layout.height = content.height();
    layout.bitCount = 32;
    layout.compression = kBiBitfields;
    // Red, green, blue, alpha. These masks match QRgb's own layout, so the pixels below are copied
    // as whole 32-bit values with no reordering.
    layout.masks = {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u};
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(content.height()));
    for (int y = 0; y < content.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(content.constScanLine(y));
        rows[static_cast<std::size_t>(y)].assign(row, row + content.width());
    }
    layout.pixelData = packRows(rows, 32, StoredOrder::BottomUp);
    const std::vector<std::uint8_t> bytes = buildBmp(layout);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// A zlib stream of the bytes, compressed by runs of repeated bytes alone (zlib's Z_RLE), which is
// quick and fits filtered rows of photos nearly as well as a full search.
QByteArray deflated(const QByteArray &bytes)
{
    z_stream stream{};
    // Window bits of 15 without a sign or an addition give the zlib header and checksum that PNG's
    // IDAT data needs, rather than a raw deflate stream.
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
    // deflateBound gives the worst case for these settings, which lets a single deflate call with
    // Z_FINISH complete the stream. The spare room is cut off afterwards by total_out.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))),
                   Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// RGB32 has no alpha channel, so the encoders given this image have no transparency to write. The
// colours themselves stay as they were.
QImage opaque(const QImage &content)
{
    return content.convertToFormat(QImage::Format_RGB32);
}

// The functions run only when a caller asks for a file, so building this table encodes nothing.
// The first entry is also what kind falls back on.
const std::vector<OrdinaryFiles::Kind> kKinds = {
    {"PngRgb", "png", 0,
     [](const QImage &c) { return OrdinaryFiles::png(c.size(), 2, 8, pngSamples(c, 2, 8)); }},
    {"PngRgba", "png", 1,
     [](const QImage &c) { return OrdinaryFiles::png(c.size(), 6, 8, pngSamples(c, 6, 8)); }},
    {"PngGrey", "png", 0,
     [](const QImage &c) { return OrdinaryFiles::png(c.size(), 0, 8, pngSamples(c, 0, 8)); }},
    {"PngGreyAlpha", "png", 1,
     [](const QImage &c) { return OrdinaryFiles::png(c.size(), 4, 8, pngSamples(c, 4, 8)); }},
    {"PngPalette", "png", 1,
     [](const QImage &c) {
         // QImage pads its rows to a multiple of four bytes, so 5 indices take 8. Only the first
         // width bytes of each row are copied, as png expects rows without padding.
         const QImage image = indexed(c, cellPalette());
         QByteArray packed;
         for (int y = 0; y < image.height(); ++y) {
             packed.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width());
         }
         return OrdinaryFiles::png(c.size(), 3, 8, packed, cellPalette());
     }},
    {"PngRgb16", "png", 1,
     [](const QImage &c) { return OrdinaryFiles::png(c.size(), 2, 16, pngSamples(c, 2, 16)); }},
    {"PngRgba16", "png", 1,
     [](const QImage &c) { return OrdinaryFiles::png(c.size(), 6, 16, pngSamples(c, 6, 16)); }},
    {"PngGrey16", "png", 1,
     [](const QImage &c) { return OrdinaryFiles::png(c.size(), 0, 16, pngSamples(c, 0, 16)); }},
    {"JpegBaseline", "jpeg", 3,
     [](const QImage &c) { return jpeg(c, JpegWriter::Inks::Rgb, false); }},
    {"JpegProgressive", "jpeg", 3,
     [](const QImage &c) { return jpeg(c, JpegWriter::Inks::Rgb, true); }},
    {"JpegCmyk", "jpeg", 3,
     [](const QImage &c) { return jpeg(c, JpegWriter::Inks::AdobeCmyk, false); }},
    {"Gif", "gif", 0,
     [](const QImage &c) { return OrdinaryFiles::gif(indexed(c, cellPalette()), 0); }},
    {"WebpLossy", "webp", 0,
     [](const QImage &c) { return ForeignFiles::encode(opaque(c), "webp", 80); }},
    {"WebpLossyAlpha", "webp", 1,
     [](const QImage &c) { return ForeignFiles::encode(c, "webp", 80); }},
    {"WebpLossless", "webp", 1,
     [](const QImage &c) { return ForeignFiles::encode(c, "webp", 100); }},
    {"TiffRgb", "tiff", 0, [](const QImage &c) { return ForeignFiles::encode(opaque(c), "tiff"); }},
    {"TiffRgba", "tiff", 1, [](const QImage &c) { return ForeignFiles::encode(c, "tiff"); }},
    {"Tiff16", "tiff", 1,
     [](const QImage &c) {
         // Sixteen bits a channel, so that the encoder receives a deep image instead of the 8-bit
         // one.
         return ForeignFiles::encode(c.convertToFormat(QImage::Format_RGBA64), "tiff");
     }},
    {"Tga", "tga", 1, [](const QImage &c) { return OrdinaryFiles::tga(c, true); }},
    {"Ppm", "ppm", 0, [](const QImage &c) { return ForeignFiles::encode(opaque(c), "ppm"); }},
    {"BmpAlpha", "bmp", 1, bitmapWithAlpha},
};

} // namespace

QImage OrdinaryFiles::content(QSize size)
{
    // This format does not multiply colours by alpha, so pixels that are nearly or wholly
    // transparent still keep their full colour.
    QImage image(size, QImage::Format_ARGB32);
    const int width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 hash = noise(x, y);
            // Red grows to the right, green downwards and blue along both, with 0 to 15 of noise
            // on each. The largest sums are 16 + 219 + 15 = 250 for red and green and 30 + 199 +
            // 15 = 244 for blue, so no channel overflows. Alpha wraps at 256 instead and repeats
            // in slanting bands. The pixel at (0, 0) has hash 0 and is (16, 16, 30) with alpha 0.
            row[x] =
                qRgba(16 + x * 220 / width + static_cast<int>(hash & 15u),
                      16 + y * 220 / height + static_cast<int>((hash >> 4) & 15u),
                      30 + (x + y) * 200 / (width + height) + static_cast<int>((hash >> 8) & 15u),
                      static_cast<int>((static_cast<quint32>(x) * 37u +
                                        static_cast<quint32>(y) * 11u + ((hash >> 12) & 7u)) &
                                       0xffu));
        }
    }
    return image;
}

const std::vector<OrdinaryFiles::Kind> &OrdinaryFiles::kinds()
{
    return kKinds;
}

const OrdinaryFiles::Kind &OrdinaryFiles::kind(const char *name)
{
    // The string_view makes this a comparison of text; two const char pointers would compare
    // addresses.
    const auto found = std::find_if(kKinds.begin(), kKinds.end(), [&](const Kind &kind) {
        return std::string_view(kind.name) == name;
    });
    EXPECT_NE(found, kKinds.end()) << "no kind of file named " << name;
    // The failed expectation does not stop the test, so an unknown name still needs a valid
    // reference to return.
    return found != kKinds.end() ? *found : kKinds.front();
}

QByteArray OrdinaryFiles::png(QSize size, int colourType, int bitDepth, const QByteArray &samples,
                              const QList<QRgb> &palette)
{
    // Palette images have one channel, the index. samples must hold exactly the bytes this gives,
    // row after row: 16-bit RGB, for instance, takes 3 * 16 / 8 = 6 a pixel.
    const int channels = colourType == 0 || colourType == 3 ? 1
                         : colourType == 4                  ? 2
                         : colourType == 2                  ? 3
                                                            : 4;
    const int bytesPerPixel = channels * bitDepth / 8;
    const qsizetype rowBytes = qsizetype{size.width()} * bytesPerPixel;
    // Each row filtered by its left neighbour (filter type 1, "Sub"), as encoders do for photos.
    QByteArray filtered((rowBytes + 1) * size.height(), Qt::Uninitialized);
    auto *out = reinterpret_cast<quint8 *>(filtered.data());
    for (int y = 0; y < size.height(); ++y) {
        const auto *row = reinterpret_cast<const quint8 *>(samples.constData()) + y * rowBytes;
        *out++ = 1;
        for (qsizetype i = 0; i < rowBytes; ++i) {
            // The neighbour is the same byte of the previous pixel, not the previous byte, and the
            // first pixel subtracts 0. Differences wrap modulo 256: grey values 10, 13, 5 are
            // stored as 10, 3, 248, and a decoder adds them back.
            const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
            *out++ = static_cast<quint8>(row[i] - left);
        }
    }
    QByteArray header;
    appendBigEndian(header, static_cast<quint32>(size.width()), 4);
    appendBigEndian(header, static_cast<quint32>(size.height()), 4);
    header.append(static_cast<char>(bitDepth));
    header.append(static_cast<char>(colourType));
    header.append(QByteArray(3, '\0')); // deflate, adaptive filtering, no interlace
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + ForeignFiles::pngChunk("IHDR", header);
    // PNG wants PLTE before tRNS and both before the first IDAT. tRNS has one alpha for each
    // palette entry, in the same order.
    if (colourType == 3) {
        QByteArray colours;
        QByteArray alphas;
        for (const QRgb entry : palette) {
            colours.append(static_cast<char>(qRed(entry)));
            colours.append(static_cast<char>(qGreen(entry)));
            colours.append(static_cast<char>(qBlue(entry)));
            alphas.append(static_cast<char>(qAlpha(entry)));
        }
        file += ForeignFiles::pngChunk("PLTE", colours) + ForeignFiles::pngChunk("tRNS", alphas);
    }
    // The stream goes in chunks of a MiB, as an encoder that writes as it compresses would.
    const QByteArray stream = deflated(filtered);
    constexpr qsizetype kChunkBytes = 1 << 20;
    // Decoders join the IDAT chunks into one zlib stream, so the cuts may fall anywhere. Even an
    // empty picture has a stream header, hence at least one chunk.
    for (qsizetype at = 0; at < stream.size(); at += kChunkBytes) {
        file += ForeignFiles::pngChunk("IDAT", stream.mid(at, kChunkBytes));
    }
    return file + ForeignFiles::pngChunk("IEND", {});
}

// Expects an image with one index byte a pixel. transparent is the index to show as clear, or a
// negative number for none.
QByteArray OrdinaryFiles::gif(const QImage &image, int transparent)
{
    // GIF89a (CompuServe, "Graphics Interchange Format, Version 89a"): the screen, a global table
    // of 256 colours, the graphic control extension with the transparent index, one image.
    QByteArray file("GIF89a");
    appendLittleEndian(file, static_cast<quint32>(image.width()), 2);
    appendLittleEndian(file, static_cast<quint32>(image.height()), 2);
    file.append(static_cast<char>(0xf7)); // a global table of 2^(7+1) colours of 8 bits
    file.append('\0');
    file.append('\0');
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < 256; ++i) {
        // The header has promised 256 entries, so a shorter table is filled up with black;
        // otherwise the bytes that follow would be read as colours.
        const QRgb entry = i < table.size() ? table[i] : 0;
        file.append(static_cast<char>(qRed(entry)));
        file.append(static_cast<char>(qGreen(entry)));
        file.append(static_cast<char>(qBlue(entry)));
    }
    file.append("\x21\xf9\x04", 3);
    // The lowest bit says whether the transparent index counts. Its byte is written below in
    // either case, as 0 when there is none, because the block has a fixed size of 4.
    file.append(static_cast<char>(transparent >= 0 ? 1 : 0));
    file.append(QByteArray(2, '\0'));
    file.append(static_cast<char>(std::max(transparent, 0)));
    file.append('\0');
    file.append('\x2c');
    // The image's left and top, two bytes each: it starts at the corner of the screen and covers
    // it all.
    appendLittleEndian(file, 0, 4);
    appendLittleEndian(file, static_cast<quint32>(image.width()), 2);
    appendLittleEndian(file, static_cast<quint32>(image.height()), 2);
    file.append('\0');
    // LZW with codes of 9 bits throughout: every index is sent as its own code, and the table is
    // cleared before it grows to need a tenth bit.
    constexpr quint32 kClear = 256;
    constexpr quint32 kEnd = 257;
    // The first free table entry is 258, and a decoder adds one for each code after the first
    // since the clear. 250 codes fill 258 to 506, short of 511, where codes would widen to ten
    // bits.
    constexpr int kCodesPerClear = 250;
    QByteArray stream;
    quint32 bits = 0;
    int held = 0;
    const auto put = [&](quint32 code) {
        // Codes are packed from the lowest bit up. At most 7 bits wait here, so 9 more make 16 and
        // fit easily. Clear (256) emits 00 and leaves a single 1 bit; index 5 then makes 1 + (5 <<
        // 1) = 11 and emits 0b.
        bits |= code << held;
        held += 9;
        while (held >= 8) {
            stream.append(static_cast<char>(bits & 0xffu));
            bits >>= 8;
            held -= 8;
        }
    };
    // Starting at the limit makes the first pixel send a clear code, which a GIF stream should
    // begin with.
    int sinceClear = kCodesPerClear;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (sinceClear == kCodesPerClear) {
                put(kClear);
                sinceClear = 0;
            }
            put(row[x]);
            ++sinceClear;
        }
    }
    put(kEnd);
    // The last bits go out in a byte of their own, filled up with zeros.
    if (held > 0) {
        stream.append(static_cast<char>(bits & 0xffu));
    }
    // The minimum code size of 8 sets the clear code at 256 and the first code width at 9 bits, in
    // line with the constants above.
    file.append('\x08');
    // Each block's length has to fit in one byte, so 600 bytes go out as 255, 255 and 90. The zero
    // after the loop is the empty block that ends the data.
    for (qsizetype at = 0; at < stream.size(); at += 255) {
        const QByteArray block = stream.mid(at, 255);
        file.append(static_cast<char>(block.size()));
        file.append(block);
    }
    file.append('\0');
    file.append('\x3b');
    return file;
}

QByteArray OrdinaryFiles::tga(const QImage &image, bool alpha)
{
    // Truevision TGA, version 2.0: an 18-byte header, the pixels as blue, green, red (and alpha)
    // from the bottom row up, and the footer.
    QByteArray file;
    file.append('\0');   // no image identification field
    file.append('\0');   // no colour map
    file.append('\x02'); // uncompressed true colour
    // The colour map's description, five bytes that stay zero without a map but still count
    // towards the 18.
    file.append(QByteArray(5, '\0'));
    appendLittleEndian(file, 0, 4); // origin
    appendLittleEndian(file, static_cast<quint32>(image.width()), 2);
    appendLittleEndian(file, static_cast<quint32>(image.height()), 2);
    file.append(static_cast<char>(alpha ? 32 : 24));
    file.append(static_cast<char>(alpha ? 8 : 0)); // alpha bits; bottom-left origin
    // With this format each row can be read as QRgb, whatever the image came in as.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int bytesPerPixel = alpha ? 4 : 3;
    const qsizetype header = file.size();
    file.resize(header + qsizetype{argb.width()} * argb.height() * bytesPerPixel);
    // Taken after the resize, which may move the bytes to new memory.
    auto *out = reinterpret_cast<quint8 *>(file.data()) + header;
    // Runs from the last row to row 0, to match the bottom-left origin in the header; an image
    // without rows skips the loop.
    for (int y = argb.height(); y-- > 0;) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Little-endian 0xAARRGGBB: blue, green, red, alpha.
            for (int i = 0; i < bytesPerPixel; ++i) {
                *out++ = static_cast<quint8>(row[x] >> (8 * i));
            }
        }
    }
    file.append(QByteArray(8, '\0')); // no extension area, no developer area
    // The explicit length keeps the closing zero byte: 16 letters, a full stop and the zero make
    // 18, and with the 8 bytes before them a footer of 26.
    file.append(QByteArray("TRUEVISION-XFILE.\0", 18));
    return file;
}
