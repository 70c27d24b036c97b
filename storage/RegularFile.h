#pragma once

#include <cstdint>
#include <string>

// A regular file opened for reading, the one way the program opens a picture file. O_NONBLOCK
// keeps a named pipe from stalling the program in open(); anything but a regular file (a pipe, a
// device, a folder) is refused right after with the "cannot open" error, as is a file the user may
// not read. The flag changes nothing for a regular file.
class RegularFile
{
public:
    // Throws cannotOpenError(fileName).
    explicit RegularFile(const std::string &fileName);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    int descriptor() const { return fd_; }
    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }
    // Hands the descriptor over to the caller, who closes it from then on.
    int release();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};
