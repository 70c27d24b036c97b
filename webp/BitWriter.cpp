/*
 * Flushes a partly filled last byte, its high bits zero, then moves the bytes out.
 */
#include "webp/BitWriter.h"

#include <utility>

std::vector<std::uint8_t> BitWriter::finish()
{
    if (pendingCount_ > 0) {
        bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xffu));
        pending_ = 0;
        pendingCount_ = 0;
    }
    return std::move(bytes_);
}
