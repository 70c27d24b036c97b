#include "webp/AnimationBytes.h"

#include "webp/RiffLayout.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <iterator>
#include <string_view>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

using RiffLayout::kChunkHeaderSize;
constexpr std::uint32_t kVp8xPayloadSize = 10;
constexpr std::uint32_t kAnimPayloadSize = 6;
constexpr std::size_t kAnmfHeaderSize = 16;

// Where the header's fields that change as frames come lie: the RIFF size after "RIFF", and the
// VP8X flags at the start of its payload, after "RIFF", the size, "WEBP" and the chunk's header.
constexpr std::uint64_t kRiffSizeAt = 4;
constexpr std::uint64_t kRiffSizeCounted = 8; // "RIFF" and the size field itself are not counted
constexpr std::uint64_t kVp8xFlagsAt = 20;
// Within an ANMF chunk, after its header: x / 2, y / 2, width - 1 and height - 1, then the
// duration, each 24 bits.
constexpr std::uint64_t kDurationInAnmf = kChunkHeaderSize + 12;

// VP8X flags: bit 4 says some frame has alpha, bit 1 that the file is an animation.
constexpr std::uint8_t kAlphaFlag = 0x10;
constexpr std::uint8_t kAnimationFlag = 0x02;
// ANMF flags: bit 1 set means the frame replaces the canvas instead of being blended onto it;
// bit 0 clear means it is not disposed of afterwards.
constexpr std::uint8_t kDoNotBlend = 0x02;
// The background colour, in blue, green, red, alpha order: opaque white, as the picture's new
// pixels are. A player may fill the canvas with it where no frame has painted.
constexpr std::array<std::uint8_t, 4> kWhiteBackground = {0xff, 0xff, 0xff, 0xff};
// A loop count of 0 plays the animation over and over.
constexpr std::uint16_t kLoopForever = 0;
// A 24-bit field.
[[maybe_unused]] constexpr std::uint32_t kLargestU24 = (1u << 24) - 1;

class LittleEndianBytes
{
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value)
    {
        u8(static_cast<std::uint8_t>(value & 0xffu));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u24(std::uint32_t value)
    {
        assert(value <= kLargestU24);
        u16(static_cast<std::uint16_t>(value & 0xffffu));
        u8(static_cast<std::uint8_t>(value >> 16));
    }
    void u32(std::uint32_t value)
    {
        u16(static_cast<std::uint16_t>(value & 0xffffu));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void fourCc(std::string_view code)
    {
        assert(code.size() == 4);
        bytes_.insert(bytes_.end(), code.begin(), code.end());
    }
    void append(std::span<const std::uint8_t> bytes)
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    const std::vector<std::uint8_t> &bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

std::uint32_t u32Of(std::uint64_t value)
{
    assert(value <= UINT32_MAX);
    return static_cast<std::uint32_t>(value);
}

} // namespace

AnimationBytes::AnimationBytes(int width, int height)
{
    LittleEndianBytes out;
    out.fourCc("RIFF");
    out.u32(0);
    out.fourCc("WEBP");

    out.fourCc("VP8X");
    out.u32(kVp8xPayloadSize);
    out.u8(kAnimationFlag);
    out.u24(0);
    out.u24(static_cast<std::uint32_t>(width - 1));
    out.u24(static_cast<std::uint32_t>(height - 1));

    out.fourCc("ANIM");
    out.u32(kAnimPayloadSize);
    out.append(kWhiteBackground);
    out.u16(kLoopForever);
    makeRoom(out.bytes().size());
    append(out.bytes());
    putU32(kRiffSizeAt, u32Of(size_ - kRiffSizeCounted));
}

std::uint64_t AnimationBytes::frameSize(const ImageChunks &image)
{
    return kChunkHeaderSize + kAnmfHeaderSize + image.bytes.size();
}

void AnimationBytes::addFrame(const PixelRect &rect, Blending blending, const ImageChunks &image)
{
    assert(rect.x % 2 == 0 && rect.y % 2 == 0 && rect.width > 0 && rect.height > 0);
    const std::uint64_t start = size_;
    LittleEndianBytes out;
    out.fourCc("ANMF");
    out.u32(u32Of(kAnmfHeaderSize + image.bytes.size()));
    out.u24(static_cast<std::uint32_t>(rect.x / 2));
    out.u24(static_cast<std::uint32_t>(rect.y / 2));
    out.u24(static_cast<std::uint32_t>(rect.width - 1));
    out.u24(static_cast<std::uint32_t>(rect.height - 1));
    out.u24(0);
    out.u8(blending == Blending::Replace ? kDoNotBlend : 0);
    makeRoom(out.bytes().size() + image.bytes.size());
    append(out.bytes());
    append(image.bytes);
    lastDurationAt_ = start + kDurationInAnmf;
    putU32(kRiffSizeAt, u32Of(size_ - kRiffSizeCounted));
    if (image.hasAlpha && !hasAlpha_) {
        hasAlpha_ = true;
        put(kVp8xFlagsAt, kAnimationFlag | kAlphaFlag);
    }
}

void AnimationBytes::setLastDuration(std::chrono::milliseconds duration)
{
    assert(lastDurationAt_ > 0);
    assert(duration.count() >= 0 && duration.count() <= kLargestU24);
    putU24(lastDurationAt_, static_cast<std::uint32_t>(duration.count()));
}

void AnimationBytes::makeRoom(std::uint64_t count)
{
    const std::uint64_t needed = (size_ + count + kBlockSize - 1) / kBlockSize;
    if (needed <= blocks_.size()) {
        return;
    }
    std::vector<std::vector<std::uint8_t>> fresh(needed - blocks_.size());
    for (std::vector<std::uint8_t> &block : fresh) {
        block.reserve(kBlockSize);
    }
    blocks_.reserve(needed);
    std::move(fresh.begin(), fresh.end(), std::back_inserter(blocks_));
}

void AnimationBytes::append(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        // The block that holds the next byte; makeRoom() made it with its whole capacity.
        std::vector<std::uint8_t> &block = blocks_[size_ / kBlockSize];
        assert(block.size() == size_ % kBlockSize);
        const std::size_t count = std::min(bytes.size(), kBlockSize - block.size());
        block.insert(block.end(), bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(count));
        bytes = bytes.subspan(count);
        size_ += count;
    }
}

void AnimationBytes::copy(std::uint64_t offset, std::span<std::uint8_t> to) const
{
    assert(offset + to.size() <= size_);
    while (!to.empty()) {
        const std::vector<std::uint8_t> &block = blocks_[offset / kBlockSize];
        const std::size_t at = offset % kBlockSize;
        const std::size_t count = std::min(to.size(), block.size() - at);
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at), count, to.begin());
        to = to.subspan(count);
        offset += count;
    }
}

void AnimationBytes::put(std::uint64_t offset, std::uint8_t byte)
{
    assert(offset < size_);
    blocks_[offset / kBlockSize][offset % kBlockSize] = byte;
}

void AnimationBytes::putU24(std::uint64_t offset, std::uint32_t value)
{
    for (std::uint64_t i = 0; i < 3; ++i) {
        put(offset + i, static_cast<std::uint8_t>((value >> (8 * i)) & 0xffu));
    }
}

void AnimationBytes::putU32(std::uint64_t offset, std::uint32_t value)
{
    for (std::uint64_t i = 0; i < 4; ++i) {
        put(offset + i, static_cast<std::uint8_t>((value >> (8 * i)) & 0xffu));
    }
}
