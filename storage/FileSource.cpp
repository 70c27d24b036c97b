/*
 * Reads a file through its descriptor while remaining_ counts the bytes still ahead of the file
 * position. take() lends bytes from an internal buffer, read() fills the caller's pieces, and
 * skip() and rewind() only move the position. Each checks its request against the size recorded at
 * opening before it touches the descriptor, and updates remaining_ once the step has succeeded.
 */
#include "storage/FileSource.h"

#include "picture/PictureErrors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unistd.h>

FileSource::FileSource(const std::string &fileName) : file_(fileName), remaining_(file_.size()) {}

std::span<const std::uint8_t> FileSource::take(std::size_t count)
{
    // Checked before the buffer grows, so a header that points far beyond the end of a small file
    // never makes the buffer large.
    if (count > remaining_) {
        throw readError();
    }
    // The buffer only grows, so later calls reuse its memory, and the next call overwrites the
    // bytes handed out by this one.
    if (buffer_.size() < count) {
        buffer_.resize(count);
    }
    readExactly(buffer_.data(), count);
    return {buffer_.data(), count};
}

void FileSource::read(std::span<const std::span<std::uint8_t>> pieces)
{
    std::uint64_t total = 0;
    pieces_.clear();
    for (const auto &piece : pieces) {
        total += piece.size();
        pieces_.push_back({piece.data(), piece.size()});
    }
    if (total > remaining_) {
        throw readError();
    }
    // One readv() fills many rows; it may stop anywhere, even inside a piece, so the list is
    // advanced past what arrived and the call repeated.
    std::size_t first = 0;
    while (first < pieces_.size()) {
        // IOV_MAX is the most entries one readv() accepts; the rest wait for a later pass.
        const auto count = static_cast<int>(std::min<std::size_t>(pieces_.size() - first, IOV_MAX));
        const ssize_t got = ::readv(file_.descriptor(), pieces_.data() + first, count);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            throw readError();
        }
        auto left = static_cast<std::size_t>(got);
        // For pieces of 100 and 50 bytes and 120 read, the first is dropped and the second
        // continues 20 bytes in, with 30 to go.
        while (left > 0 && left >= pieces_[first].iov_len) {
            left -= pieces_[first].iov_len;
            ++first;
        }
        if (left > 0) {
            pieces_[first].iov_base = static_cast<std::uint8_t *>(pieces_[first].iov_base) + left;
            pieces_[first].iov_len -= left;
        }
        // Empty pieces are passed over, since readv() on nothing else returns 0, which would count
        // as the end of the file.
        while (first < pieces_.size() && pieces_[first].iov_len == 0) {
            ++first;
        }
    }
    remaining_ -= total;
}

void FileSource::readExactly(std::uint8_t *destination, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(file_.descriptor(), destination + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            throw readError();
        }
        done += static_cast<std::size_t>(got);
    }
    remaining_ -= count;
}

void FileSource::skip(std::uint64_t count)
{
    // lseek() would go past the end without complaint, so the limit is checked here.
    if (count > remaining_) {
        throw readError();
    }
    if (::lseek(file_.descriptor(), static_cast<off_t>(count), SEEK_CUR) < 0) {
        throw readError();
    }
    remaining_ -= count;
}

void FileSource::rewind(std::uint64_t offset)
{
    if (offset > file_.size() ||
        ::lseek(file_.descriptor(), static_cast<off_t>(offset), SEEK_SET) < 0) {
        throw readError();
    }
    remaining_ = file_.size() - offset;
}
