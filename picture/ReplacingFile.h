#pragma once

#include "picture/ByteSink.h"

#include <string>

// A file written in full before it takes the place of the file of that name. The bytes go to a
// hidden temporary file in the same folder; commit() flushes it to the disk and renames it over
// the target. Until then, and whenever a step fails, the old file stays as it was, and the
// temporary file is removed.
class ReplacingFile final : public ByteSink
{
public:
    // Throws the "cannot create" error when the file may not be written: its folder does not
    // exist or takes no new files, or it is a folder, or an existing file is read-only.
    explicit ReplacingFile(const std::string &fileName);
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    void write(std::span<const std::uint8_t> bytes) override;
    // Makes the new file the file of that name. Throws the write error when the data cannot be
    // flushed to the disk, and the "cannot create" error when the rename fails.
    void commit();

private:
    void discard();

    std::string fileName_;
    std::string targetPath_;
    std::string tempPath_;
    int fd_ = -1;
};
