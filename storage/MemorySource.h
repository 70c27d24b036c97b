#pragma once

#include "storage/ByteSource.h"

// A file's bytes that are already in memory. The caller keeps them alive while the source is read.
class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : all_(bytes), bytes_(bytes) {}

    std::span<const std::uint8_t> take(std::size_t count) override;
    void read(std::span<const std::span<std::uint8_t>> pieces) override;
    void skip(std::uint64_t count) override;
    std::uint64_t remaining() const override { return bytes_.size(); }
    std::uint64_t offset() const override { return all_.size() - bytes_.size(); }
    void rewind(std::uint64_t offset) override;

private:
    std::span<const std::uint8_t> all_;
    std::span<const std::uint8_t> bytes_;
};
