#pragma once

#include "core/PixelRect.h"
#include "webp/ImageChunks.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// An animated WebP file as it is written, frame by frame: the container of RFC 9649, section 2 (a
// RIFF header, the VP8X and ANIM chunks, then an ANMF chunk a frame), complete after every frame.
// The bytes are held once, in blocks of a mebibyte: the file grows without ever copying itself,
// and is saved block by block.
class AnimationBytes
{
public:
    // How a frame meets what the canvas shows.
    enum class Blending
    {
        // Its transparent pixels leave the canvas as it was.
        AlphaBlend,
        // It replaces its rectangle of the canvas.
        Replace,
    };

    // A file with no frame yet, for a canvas of width x height pixels, which plays in a loop.
    AnimationBytes(int width, int height);

    std::uint64_t size() const { return size_; }
    // The blocks, in order; together size() bytes.
    const std::vector<std::vector<std::uint8_t>> &blocks() const { return blocks_; }

    // Copies the bytes from offset on into to, which must lie within the file.
    void copy(std::uint64_t offset, std::span<std::uint8_t> to) const;

    // How many bytes a frame of image adds to the file.
    static std::uint64_t frameSize(const ImageChunks &image);
    // Adds a frame of image, shown in rect of the canvas, whose x and y are even. It is shown for
    // no time until setLastDuration() says how long. When memory runs out, throws std::bad_alloc
    // and leaves the file as it was.
    void addFrame(const PixelRect &rect, Blending blending, const ImageChunks &image);
    // Sets how long the last frame is shown: less than 16777216 ms.
    void setLastDuration(std::chrono::milliseconds duration);

private:
    // Takes the memory for count more bytes, so that appending them cannot fail.
    void makeRoom(std::uint64_t count);
    // Appends bytes, for which makeRoom() took the memory.
    void append(std::span<const std::uint8_t> bytes);
    void put(std::uint64_t offset, std::uint8_t byte);
    void putU24(std::uint64_t offset, std::uint32_t value);
    void putU32(std::uint64_t offset, std::uint32_t value);

    std::vector<std::vector<std::uint8_t>> blocks_;
    std::uint64_t size_ = 0;
    std::uint64_t lastDurationAt_ = 0; // the offset of the last frame's duration; 0 before one
    bool hasAlpha_ = false;
};
