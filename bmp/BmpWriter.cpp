#include "bmp/BmpWriter.h"

#include "core/Pixel.h"
#include "picture/PictureErrors.h"
#include "storage/ByteSink.h"
#include "storage/ReplacingFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint16_t kBitsPerPixel = 24;
constexpr std::uint32_t kBiRgb = 0;
// 96 dots per inch, the resolution Windows assumes for the screen, in pixels per metre.
constexpr std::int32_t kPixelsPerMetre = 3780;
// Rows are converted and written in blocks of about this size.
constexpr std::size_t kBlockBytes = 256 * 1024;

// Little-endian fields into a fixed block of header bytes.
class LittleEndianWriter
{
public:
    explicit LittleEndianWriter(std::array<std::uint8_t, kHeadersSize> &bytes) : bytes_(bytes) {}

    void u8(std::uint8_t value) { bytes_.at(pos_++) = value; }
    void u16(std::uint16_t value)
    {
        u8(static_cast<std::uint8_t>(value & 0xffu));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value)
    {
        u16(static_cast<std::uint16_t>(value & 0xffffu));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }

private:
    std::array<std::uint8_t, kHeadersSize> &bytes_;
    std::size_t pos_ = 0;
};

std::uint64_t strideOf(int width)
{
    return (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
}

// Blue, green, red for each pixel, then zeros up to the stride. On a little-endian machine a pixel
// 0xffRRGGBB stored as four bytes is blue, green, red, 0xff: each store's fourth byte is
// overwritten by the next pixel, and the last pixel is stored byte by byte.
void convertRow(const std::uint32_t *pixels, std::size_t width, std::uint8_t *row,
                std::size_t stride)
{
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 1 < width; ++x) {
            std::memcpy(row + 3 * x, &pixels[x], sizeof pixels[x]);
        }
    }
    for (; x < width; ++x) {
        row[3 * x] = pixelBlue(pixels[x]);
        row[3 * x + 1] = pixelGreen(pixels[x]);
        row[3 * x + 2] = pixelRed(pixels[x]);
    }
    std::fill(row + 3 * width, row + stride, std::uint8_t{0});
}

} // namespace

std::uint64_t BmpWriter::fileSize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const std::uint64_t size = kHeadersSize + strideOf(width) * static_cast<std::uint64_t>(height);
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw writeError();
    }
    return size;
}

void BmpWriter::write(int width, int height, const std::uint32_t *pixels, ByteSink &sink)
{
    const std::uint64_t size = fileSize(width, height);
    if (size == 0) {
        return;
    }
    const std::uint64_t stride = strideOf(width);

    // BITMAPFILEHEADER, then BITMAPINFOHEADER with a positive height: rows bottom-up.
    std::array<std::uint8_t, kHeadersSize> headers{};
    LittleEndianWriter out(headers);
    out.u8('B');
    out.u8('M');
    out.u32(static_cast<std::uint32_t>(size));
    out.u32(0); // bfReserved1, bfReserved2
    out.u32(kHeadersSize);
    out.u32(kInfoHeaderSize);
    out.i32(width);
    out.i32(height);
    out.u16(1); // biPlanes
    out.u16(kBitsPerPixel);
    out.u32(kBiRgb);
    out.u32(static_cast<std::uint32_t>(size - kHeadersSize));
    out.i32(kPixelsPerMetre);
    out.i32(kPixelsPerMetre);
    out.u32(0); // biClrUsed
    out.u32(0); // biClrImportant
    sink.write(headers);

    const auto columns = static_cast<std::size_t>(width);
    const auto rowBytes = static_cast<std::size_t>(stride);
    const std::size_t rowsPerBlock = std::max<std::size_t>(1, kBlockBytes / rowBytes);
    std::vector<std::uint8_t> block(rowsPerBlock * rowBytes);
    std::size_t filled = 0;
    for (auto y = static_cast<std::size_t>(height); y-- > 0;) {
        convertRow(pixels + y * columns, columns, block.data() + filled * rowBytes, rowBytes);
        if (++filled == rowsPerBlock || y == 0) {
            sink.write({block.data(), filled * rowBytes});
            filled = 0;
        }
    }
}

void BmpWriter::writeFile(const std::string &fileName, int width, int height,
                          const std::uint32_t *pixels)
{
    ReplacingFile file(fileName, fileSize(width, height));
    write(width, height, pixels, file);
    file.commit();
}
