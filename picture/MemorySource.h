#pragma once

#include "picture/ByteSource.h"

// A file's bytes that are already in memory. The caller keeps them alive while the source is read.
class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::span<const std::uint8_t> take(std::size_t count) override;
    void read(std::span<const std::span<std::uint8_t>> pieces) override;
    void skip(std::uint64_t count) override;
    std::uint64_t remaining() const override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};
