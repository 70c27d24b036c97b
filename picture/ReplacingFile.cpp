#include "picture/ReplacingFile.h"

#include "picture/PictureErrors.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Long names are cut in the temporary file's name so that it stays within NAME_MAX.
constexpr std::size_t kMaxTempStem = 200;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Saving through a symbolic link replaces the file it points to and keeps the link.
std::string resolvedTarget(const std::string &fileName)
{
    struct stat status
    {};
    if (::lstat(fileName.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return fileName;
    }
    char resolved[PATH_MAX];
    if (::realpath(fileName.c_str(), resolved) == nullptr) {
        return fileName;
    }
    return resolved;
}

// The mode a file created the ordinary way would get: read and write for all, less the umask.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return kNewFileMode & ~mask;
}

} // namespace

ReplacingFile::ReplacingFile(const std::string &fileName)
    : fileName_(fileName), targetPath_(resolvedTarget(fileName))
{
    mode_t mode = newFileMode();
    struct stat existing
    {};
    const bool exists = ::stat(targetPath_.c_str(), &existing) == 0;
    if (exists) {
        // Opening the old file for writing would have failed for these, so the save does too,
        // even though the rename would be allowed.
        if (S_ISDIR(existing.st_mode) || ::access(targetPath_.c_str(), W_OK) != 0) {
            throw cannotCreateError(fileName_);
        }
        mode = existing.st_mode & kPermissionBits;
    }

    const std::string folder = folderOf(targetPath_);
    std::string pattern = (folder == "/" ? "" : folder) + "/." +
                          baseNameOf(targetPath_).substr(0, kMaxTempStem) + ".XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) {
        throw cannotCreateError(fileName_);
    }
    tempPath_ = path.data();
    // mkostemp creates the file for its owner only; give it the old file's permissions, or those
    // of a new file. Keeping the old owner works only where the system allows it.
    if (exists) {
        if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
            // Not permitted for others' files; the file then belongs to whoever saved it.
        }
    }
    if (::fchmod(fd_, mode) != 0) {
        discard();
        throw cannotCreateError(fileName_);
    }
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

void ReplacingFile::write(std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw writeError();
        }
        done += static_cast<std::size_t>(written);
    }
}

void ReplacingFile::commit()
{
    // Without the flush a crash soon after the rename could leave an empty file behind, and
    // some file systems report a full disk only here.
    if (::fsync(fd_) != 0) {
        throw writeError();
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        throw writeError();
    }
    if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
        throw cannotCreateError(fileName_);
    }
    tempPath_.clear();
    // Flushing the folder records the rename itself; a failure here loses nothing written.
    const int folder = ::open(folderOf(targetPath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void ReplacingFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}
