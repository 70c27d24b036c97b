#pragma once

#include "storage/ByteSink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// A file written in full before it takes the place of the file of that name: the one place that
// decides how a file is created or replaced.
//
// Usually the bytes go to a new file without a name in the target's folder; commit() flushes it
// to the disk, gives it a hidden name and renames it over the target. Until then, and whenever a
// step fails or the program is killed, the old file stays as it was and nothing is left beside it.
//
// Where a new file cannot take the old one's place, or should not, the old file is written in
// place instead: when the folder takes no new files, when no inode is free, when the file has
// other hard links (they all see the new content), and when the new file could not keep the old
// one's owner. The space for the whole new content is reserved first, so that a full disk still
// fails before the old content is touched.
//
// Every error it throws carries the errno value of the call of the system that failed, when one
// did, so that the user can be told why.
//
// Only regular files are written. A device, a FIFO, a socket or a folder of that name, also behind
// a symbolic link, is refused and left alone. Through a symbolic link the file it points to is
// written, and created when it does not exist yet; the link itself stays as it is.
class ReplacingFile final : public ByteSink
{
public:
    // size is the number of bytes that write() will be given in all. It must be known before the
    // first of them, so that writing in place can reserve the space; a writer that cannot tell
    // it in advance encodes into memory first.
    //
    // Throws the "cannot create" error when the file may not be written: its folder does not
    // exist or takes no new files, the name is a folder or another file that is not a regular
    // one, the symbolic links lead round in a loop, or an existing file is read-only. Throws the
    // write error when a file written in place has no room for size bytes; it is then untouched.
    ReplacingFile(const std::string &fileName, std::uint64_t size);
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    void write(std::span<const std::uint8_t> bytes) override;
    // Makes the new content the file's. Throws the write error when the data cannot be flushed to
    // the disk, and the "cannot create" error when the new file cannot be named.
    void commit();

private:
    enum class Method
    {
        // A file with no name until commit(), where the file system has them.
        UnnamedFile,
        // A hidden named file where the file system has no unnamed ones; removed again when
        // the save fails.
        NamedFile,
        // The old file itself, overwritten.
        InPlace,
    };

    // False, with errno telling why, when the folder takes no new file.
    bool createTemporary();
    void openInPlace();
    void nameUnnamedFile();
    void discard();

    std::string fileName_;
    std::string targetPath_;
    std::string tempPath_;
    std::uint64_t size_;
    std::uint64_t written_ = 0;
    Method method_ = Method::UnnamedFile;
    int fd_ = -1;
};

// The umask in a /proc/self/status text, or nothing when the text has no well-formed Umask line.
std::optional<mode_t> umaskOf(std::string_view status);
