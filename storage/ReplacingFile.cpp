#include "storage/ReplacingFile.h"

#include "core/ProcFiles.h"
#include "picture/PictureErrors.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Long names are cut in the temporary file's name so that it stays within NAME_MAX.
constexpr std::size_t kMaxTempStem = 200;
constexpr mode_t kNewFileMode = 0666;
// The umask assumed where the real one cannot be read: new files for their owner only.
constexpr mode_t kPrivateUmask = 077;
constexpr mode_t kPermissionBits = 07777;
// A temporary file is for its owner only until it has its final permissions.
constexpr mode_t kTemporaryMode = 0600;
// The most symbolic links one lookup follows on Linux (MAXSYMLINKS); more count as a loop.
constexpr int kMaxLinkHops = 40;
// How often a fresh hidden name is drawn before naming the new file counts as failed.
constexpr int kNameAttempts = 16;
constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameSuffixLength = 6;
// How long a hidden file of a save must have been left alone before it counts as left behind, in
// seconds.
constexpr std::time_t kLeftoverAge = 10;
// st_blocks counts units of 512 bytes, whatever the file system's block size.
constexpr std::uint64_t kStatBlockSize = 512;

// The file a save writes, once symbolic links are followed.
struct Target
{
    std::string path;
    bool exists = false;
    struct stat status
    {};
};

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

// The hidden name's part before its random characters, without the folder: ".NAME."
std::string hiddenPrefix(const std::string &path)
{
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "." + a string.
    std::string prefix(1, '.');
    prefix += baseNameOf(path).substr(0, kMaxTempStem);
    prefix += '.';
    return prefix;
}

// The start of a hidden name beside path; a unique suffix completes it.
std::string hiddenStem(const std::string &path)
{
    const std::string folder = folderOf(path);
    return (folder == "/" ? "" : folder) + "/" + hiddenPrefix(path);
}

// Whether a folder entry has the form of the hidden name of a save of path: its prefix, then the
// random characters.
bool isHiddenNameOf(std::string_view entry, const std::string &path)
{
    const std::string prefix = hiddenPrefix(path);
    if (entry.size() != prefix.size() + kNameSuffixLength || !entry.starts_with(prefix)) {
        return false;
    }
    return entry.substr(prefix.size()).find_first_not_of(kNameCharacters) == std::string_view::npos;
}

// Removes what saves of path left behind: hidden files of the program's own names for it that no
// save holds any more. Every save holds its file locked while it lives, so a file that can be
// locked belongs to a save that was ended before it could rename it (killed between naming its
// new file and the rename; or, where the file system has no unnamed files, during the writing).
// Only regular files of this user's, untouched for a while, are removed: a save that has just
// made its file may not have locked it yet.
void removeLeftovers(const std::string &path)
{
    DIR *folder = ::opendir(folderOf(path).c_str());
    if (!folder) {
        return;
    }
    const int folderFd = ::dirfd(folder);
    const std::time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isHiddenNameOf(entry->d_name, path)) {
            continue;
        }
        const int fd =
            ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat status
        {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            now - status.st_mtime >= kLeftoverAge && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(folder);
}

bool readLink(const std::string &path, std::string &contents)
{
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0) {
        return false;
    }
    // A link that fills the whole buffer may have been cut short.
    if (static_cast<std::size_t>(length) >= buffer.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    contents.assign(buffer.data(), static_cast<std::size_t>(length));
    return true;
}

// Symbolic links are followed here rather than by the system, so that a link that points nowhere
// yet names the file to create, as a plain write through it would, and so that the link itself
// is never what gets replaced. A relative link is relative to the folder the link sits in.
Target followLinks(const std::string &fileName)
{
    Target target{fileName};
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (::lstat(target.path.c_str(), &target.status) != 0) {
            if (errno != ENOENT) {
                throw cannotCreateError(fileName, errno);
            }
            return target;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.exists = true;
            return target;
        }
        std::string link;
        if (!readLink(target.path, link)) {
            throw cannotCreateError(fileName, errno);
        }
        const std::size_t slash = target.path.rfind('/');
        if (link.front() != '/' && slash != std::string::npos) {
            link.insert(0, target.path, 0, slash + 1);
        }
        target.path = link;
    }
    throw cannotCreateError(fileName, ELOOP);
}

// The mode a file created the ordinary way would get: read and write for all, less the umask.
// umask() can only be read by setting it, which for a moment would give every file that another
// thread of the program creates the wrong mode; the kernel shows it in /proc/self/status instead
// (Linux 4.7 and later). Where that is not to be had, the file is its owner's alone.
mode_t newFileMode()
{
    return kNewFileMode & ~umaskOf(readProcFile("/proc/self/status")).value_or(kPrivateUmask);
}

// Why a new file could not be made beside the old one where writing the old file in place may
// still work: the folder takes no new files, or the file system has no inode left for one.
bool replacingImpossible(int error)
{
    return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

// Some file systems, network ones mostly, cannot reserve space. Writing in place there goes ahead
// when the free space they report covers what the new content needs beyond the blocks the file
// holds already. Refusing instead would leave such a file unsaveable in exactly the cases where
// replacing it is impossible, and the check still catches a disk that is full already; what it
// cannot catch is another program filling the disk during the save.
bool enoughFreeSpace(int fd, std::uint64_t size, const struct stat &old)
{
    struct statvfs fileSystem
    {};
    if (::fstatvfs(fd, &fileSystem) != 0) {
        return false;
    }
    const auto held = static_cast<std::uint64_t>(old.st_blocks) * kStatBlockSize;
    const std::uint64_t needed = size > held ? size - held : 0;
    return needed <= std::uint64_t{fileSystem.f_bavail} * fileSystem.f_frsize;
}

// Whether the process may make a file of size bytes at all (RLIMIT_FSIZE).
bool withinFileSizeLimit(std::uint64_t size)
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           size <= limit.rlim_cur;
}

// Reserves the disk blocks for size bytes of the file, so that overwriting it cannot run out of
// room half way. Returns 0, or the errno value that says why the room is not there; the old
// content is whole then.
int reserveSpace(int fd, std::uint64_t size, const struct stat &old)
{
    if (size == 0) {
        return 0;
    }
    // A reservation that keeps the file's length never changes what the file holds, also when it
    // fails half way: a growing one could leave the old file longer by zeros that nothing could
    // take away again. The length limit, which only a growing reservation checks, is checked here.
    if (!withinFileSizeLimit(size)) {
        return EFBIG;
    }
    // fallocate() itself rather than posix_fallocate(): where the file system cannot reserve,
    // the library would imitate it by writing into the file.
    int result = 0;
    do {
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        return 0;
    }
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
        return enoughFreeSpace(fd, size, old) ? 0 : ENOSPC;
    }
    return errno;
}

std::string randomSuffix(std::random_device &random)
{
    std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
    std::string suffix;
    for (int i = 0; i < kNameSuffixLength; ++i) {
        suffix += kNameCharacters[pick(random)];
    }
    return suffix;
}

} // namespace

std::optional<mode_t> umaskOf(std::string_view status)
{
    // The line reads "Umask:\t0022" (proc(5)), the mask in octal.
    const std::optional<std::string_view> field = procField(status, "Umask");
    if (!field || field->empty() || field->size() > 4) {
        return std::nullopt;
    }
    mode_t mask = 0;
    for (const char digit : *field) {
        if (digit < '0' || digit > '7') {
            return std::nullopt;
        }
        mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(digit - '0'));
    }
    return mask & 0777;
}

ReplacingFile::ReplacingFile(const std::string &fileName, std::uint64_t size)
    : fileName_(fileName), size_(size)
{
    const Target target = followLinks(fileName);
    targetPath_ = target.path;
    if (target.exists) {
        // Only a regular file is written: a FIFO, a device or a socket of that name belongs to
        // whatever uses it. A read-only file could not have been opened for writing either, so
        // the save fails too, even though the rename would be allowed.
        if (!S_ISREG(target.status.st_mode)) {
            throw cannotCreateError(fileName_, S_ISDIR(target.status.st_mode) ? EISDIR : 0);
        }
        if (::access(targetPath_.c_str(), W_OK) != 0) {
            throw cannotCreateError(fileName_, errno);
        }
        // A new file would take the place of one name only; the others would keep the old
        // picture.
        if (target.status.st_nlink > 1) {
            openInPlace();
            return;
        }
    } else if (baseNameOf(targetPath_).empty()) {
        throw cannotCreateError(fileName_, EISDIR);
    }

    removeLeftovers(targetPath_);
    if (!createTemporary()) {
        const int error = errno;
        if (target.exists && replacingImpossible(error)) {
            openInPlace();
            return;
        }
        throw cannotCreateError(fileName_, error);
    }
    mode_t mode = newFileMode();
    if (target.exists) {
        // Only the superuser may give a file away. Someone else's file that is writable for us
        // is written in place, so that it stays its owner's.
        if (::fchown(fd_, target.status.st_uid, target.status.st_gid) != 0) {
            discard();
            openInPlace();
            return;
        }
        mode = target.status.st_mode & kPermissionBits;
    }
    if (::fchmod(fd_, mode) != 0) {
        const int error = errno;
        discard();
        throw cannotCreateError(fileName_, error);
    }
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

bool ReplacingFile::createTemporary()
{
    // A file without a name is never seen half-written, and whatever ends the program, the
    // system removes it with the last descriptor.
    fd_ = ::open(folderOf(targetPath_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kTemporaryMode);
    if (fd_ >= 0) {
        // Held until the file is renamed or gone, so that no other save takes it for left behind.
        ::flock(fd_, LOCK_EX);
        method_ = Method::UnnamedFile;
        return true;
    }
    // File systems without unnamed files answer EOPNOTSUPP, kernels before 3.11 EISDIR or
    // EINVAL; a hidden named file does the same work there.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;
    }
    std::string path = hiddenStem(targetPath_) + "XXXXXX";
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    ::flock(fd_, LOCK_EX);
    tempPath_ = path;
    method_ = Method::NamedFile;
    return true;
}

void ReplacingFile::openInPlace()
{
    method_ = Method::InPlace;
    // Should a FIFO have taken the file's place since it was looked at, opening it must not wait
    // for a reader. For a regular file O_NONBLOCK changes nothing.
    fd_ = ::open(targetPath_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        throw cannotCreateError(fileName_, errno);
    }
    struct stat opened
    {};
    const int status = ::fstat(fd_, &opened);
    if (status != 0 || !S_ISREG(opened.st_mode)) {
        const int error = status != 0 ? errno : 0;
        discard();
        throw cannotCreateError(fileName_, error);
    }
    if (const int error = reserveSpace(fd_, size_, opened); error != 0) {
        discard();
        throw writeError(error);
    }
}

void ReplacingFile::write(std::span<const std::uint8_t> bytes)
{
    assert(bytes.size() <= size_ - written_ && "more bytes than the size given at the start");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw writeError(written < 0 ? errno : 0);
        }
        done += static_cast<std::size_t>(written);
    }
    written_ += done;
}

void ReplacingFile::commit()
{
    assert(written_ == size_ && "fewer bytes than the size given at the start");
    // An old file written in place may have been longer than the new content.
    if (method_ == Method::InPlace && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
        throw writeError(errno);
    }
    // Without the flush a crash soon after the rename could leave an empty file behind, and
    // some file systems report a full disk only here.
    if (::fsync(fd_) != 0) {
        throw writeError(errno);
    }
    if (method_ == Method::UnnamedFile) {
        nameUnnamedFile();
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        throw writeError(errno);
    }
    if (method_ == Method::InPlace) {
        return;
    }
    if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
        throw cannotCreateError(fileName_, errno);
    }
    tempPath_.clear();
    // Flushing the folder records the rename itself; a failure here loses nothing written.
    const int folder = ::open(folderOf(targetPath_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// The complete file gets a name only for the moment before the rename. linkat() cannot replace a
// name that exists, so the file is linked to a fresh hidden name first, which the rename then
// moves over the target in one step.
void ReplacingFile::nameUnnamedFile()
{
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(fd_);
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string path = hiddenStem(targetPath_) + randomSuffix(random);
        int linked =
            ::linkat(AT_FDCWD, descriptorPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) {
            // Without /proc the descriptor names the file itself; before Linux 6.10 only a
            // process allowed to search every folder may do that.
            linked = ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
        }
        if (linked == 0) {
            tempPath_ = path;
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw cannotCreateError(fileName_, errno);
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
