/*
 * Opens a file, checks through the descriptor that it is a regular one, and owns that descriptor
 * until release() or destruction.
 */
#include "storage/RegularFile.h"

#include "picture/PictureErrors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::RegularFile(const std::string &fileName)
{
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw cannotOpenError(fileName);
    }
    struct stat status
    {};
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        ::close(fd_);
        throw cannotOpenError(fileName);
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int RegularFile::release()
{
    const int fd = fd_;
    // With -1 the destructor leaves the caller's descriptor open.
    fd_ = -1;
    return fd;
}
