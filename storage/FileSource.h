#pragma once

#include "storage/ByteSource.h"
#include "storage/RegularFile.h"

#include <string>
#include <sys/uio.h>
#include <vector>

// A regular file read front to back, opened as RegularFile opens it.
class FileSource final : public ByteSource
{
public:
    explicit FileSource(const std::string &fileName);
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    std::span<const std::uint8_t> take(std::size_t count) override;
    void read(std::span<const std::span<std::uint8_t>> pieces) override;
    void skip(std::uint64_t count) override;
    std::uint64_t remaining() const override { return remaining_; }
    std::uint64_t offset() const override { return file_.size() - remaining_; }
    void rewind(std::uint64_t offset) override;

private:
    void readExactly(std::uint8_t *destination, std::size_t count);

    RegularFile file_;
    // The size the file had when it was opened, less what has been read since. A file that shrinks
    // meanwhile still ends in a read error, because every read checks what it got.
    std::uint64_t remaining_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::vector<iovec> pieces_;
};
