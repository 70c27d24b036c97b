#include "webp/PrefixCode.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>

// The descriptions follow RFC 9649 (WebP Image Format), section 3.7.2.1: simple code length codes,
// and normal ones whose code lengths are themselves written with a prefix code of 19 symbols.

namespace {

// Symbols of the code lengths' own alphabet: 0 to 15 are code lengths; 16 repeats the previous
// nonzero length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to 138 zeros.
constexpr int kCodeLengthSymbols = 19;
constexpr std::uint32_t kRepeatPrevious = 16;
constexpr std::uint32_t kShortZeroRun = 17;
constexpr std::uint32_t kLongZeroRun = 18;
constexpr std::size_t kShortestRepeat = 3;
constexpr std::size_t kLongestRepeat = 6;
constexpr std::size_t kShortestShortZeroRun = 3;
constexpr std::size_t kShortestLongZeroRun = 11;
constexpr std::size_t kLongestLongZeroRun = 138;
constexpr int kRepeatBits = 2;
constexpr int kShortZeroRunBits = 3;
constexpr int kLongZeroRunBits = 7;
// The code lengths of the code lengths' alphabet are 3-bit numbers.
constexpr int kCodeLengthCodeMaxLength = 7;
constexpr int kCodeLengthCodeLengthBits = 3;
// The order in which they are written, and how many at least.
constexpr std::array<std::size_t, kCodeLengthSymbols> kCodeLengthOrder = {
    17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr std::size_t kFewestCodeLengthCodes = 4;
constexpr int kCodeLengthCountBits = 4;
// A simple code names its symbols in 8 bits, or its first one in 1 bit when that is 0 or 1.
constexpr std::size_t kSimpleCodeSymbolLimit = 256;
constexpr int kSimpleSymbolBits = 8;

// One symbol of the code lengths' alphabet with the extra bits that follow it.
struct LengthToken
{
    std::uint32_t symbol = 0;
    std::uint32_t extra = 0;
    int extraBits = 0;
};

// Code lengths for the symbols counted, none longer than maxLength: a Huffman tree's depths. When
// the tree is too deep, the rarest symbols count as more frequent than they are, twice as much
// each time, which flattens the tree until it fits.
std::vector<std::uint8_t> huffmanLengths(std::span<const std::uint32_t> counts, int maxLength)
{
    std::vector<std::uint8_t> lengths(counts.size(), 0);
    std::vector<std::size_t> used;
    for (std::size_t symbol = 0; symbol < counts.size(); ++symbol) {
        if (counts[symbol] > 0) {
            used.push_back(symbol);
        }
    }
    if (used.size() == 1) {
        lengths[used.front()] = 1;
    }
    if (used.size() <= 1) {
        return lengths;
    }
    // Leaves come first, then the inner nodes in the order they are made, the root last; a
    // node's parent always comes after it.
    const std::size_t leaves = used.size();
    const std::size_t nodes = 2 * leaves - 1;
    std::vector<std::uint64_t> weight(nodes);
    std::vector<std::size_t> parent(nodes);
    std::vector<int> depth(nodes);
    using Entry = std::pair<std::uint64_t, std::size_t>;
    for (std::uint64_t floor = 1;; floor *= 2) {
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> lightest;
        for (std::size_t leaf = 0; leaf < leaves; ++leaf) {
            weight[leaf] = std::max<std::uint64_t>(counts[used[leaf]], floor);
            lightest.emplace(weight[leaf], leaf);
        }
        for (std::size_t node = leaves; node < nodes; ++node) {
            const std::size_t first = lightest.top().second;
            lightest.pop();
            const std::size_t second = lightest.top().second;
            lightest.pop();
            weight[node] = weight[first] + weight[second];
            parent[first] = node;
            parent[second] = node;
            lightest.emplace(weight[node], node);
        }
        depth[nodes - 1] = 0;
        int deepest = 0;
        for (std::size_t node = nodes - 1; node-- > 0;) {
            depth[node] = depth[parent[node]] + 1;
            deepest = std::max(deepest, depth[node]);
        }
        if (deepest <= maxLength) {
            for (std::size_t leaf = 0; leaf < leaves; ++leaf) {
                lengths[used[leaf]] = static_cast<std::uint8_t>(depth[leaf]);
            }
            return lengths;
        }
    }
}

std::uint16_t reversed(std::uint32_t code, int length)
{
    std::uint32_t result = 0;
    for (int bit = 0; bit < length; ++bit) {
        result = (result << 1) | ((code >> bit) & 1u);
    }
    return static_cast<std::uint16_t>(result);
}

// The canonical code of each symbol (shorter codes first, symbols of one length in their order),
// read from its most significant bit: the order of DEFLATE's codes (RFC 1951, section 3.2.2),
// which the WebP lossless format shares.
std::vector<std::uint16_t> canonicalCodes(const std::vector<std::uint8_t> &lengths)
{
    std::array<std::uint32_t, PrefixCode::kMaxCodeLength + 1> lengthCount{};
    for (const std::uint8_t length : lengths) {
        if (length > 0) {
            ++lengthCount[length];
        }
    }
    std::array<std::uint32_t, PrefixCode::kMaxCodeLength + 1> next{};
    std::uint32_t code = 0;
    for (std::size_t length = 1; length <= PrefixCode::kMaxCodeLength; ++length) {
        code = (code + lengthCount[length - 1]) << 1;
        next[length] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (const int length = lengths[symbol]; length > 0) {
            codes[symbol] = reversed(next[static_cast<std::size_t>(length)]++, length);
        }
    }
    return codes;
}

// The code lengths as symbols of the code lengths' alphabet: runs of zeros, and runs of another
// length after its first one, as repeats. They cover the whole alphabet, so that the decoder reads
// until it has every length.
std::vector<LengthToken> lengthTokens(const std::vector<std::uint8_t> &lengths)
{
    std::vector<LengthToken> tokens;
    std::size_t at = 0;
    while (at < lengths.size()) {
        const std::uint8_t length = lengths[at];
        std::size_t run = 1;
        while (at + run < lengths.size() && lengths[at + run] == length) {
            ++run;
        }
        at += run;
        if (length == 0) {
            while (run >= kShortestLongZeroRun) {
                const std::size_t count = std::min(run, kLongestLongZeroRun);
                tokens.push_back({kLongZeroRun,
                                  static_cast<std::uint32_t>(count - kShortestLongZeroRun),
                                  kLongZeroRunBits});
                run -= count;
            }
            if (run >= kShortestShortZeroRun) {
                tokens.push_back({kShortZeroRun,
                                  static_cast<std::uint32_t>(run - kShortestShortZeroRun),
                                  kShortZeroRunBits});
                run = 0;
            }
        } else {
            tokens.push_back({length, 0, 0});
            --run;
            while (run >= kShortestRepeat) {
                const std::size_t count = std::min(run, kLongestRepeat);
                tokens.push_back({kRepeatPrevious,
                                  static_cast<std::uint32_t>(count - kShortestRepeat),
                                  kRepeatBits});
                run -= count;
            }
        }
        for (; run > 0; --run) {
            tokens.push_back({length, 0, 0});
        }
    }
    return tokens;
}

} // namespace

PrefixCode::PrefixCode(std::span<const std::uint32_t> counts, int maxLength)
    : lengths_(huffmanLengths(counts, maxLength)), codes_(canonicalCodes(lengths_))
{
    for (std::size_t symbol = 0; symbol < lengths_.size(); ++symbol) {
        if (lengths_[symbol] > 0) {
            used_.push_back(symbol);
        }
    }
    isSingleSymbol_ = used_.size() == 1;
}

void PrefixCode::writeDescription(BitWriter &out) const
{
    const bool simple =
        used_.size() <= 2 && std::all_of(used_.begin(), used_.end(), [](std::size_t symbol) {
            return symbol < kSimpleCodeSymbolLimit;
        });
    if (!simple) {
        out.write(0, 1);
        writeCodeLengths(out);
        return;
    }
    // An alphabet of which nothing is written gets the code of symbol 0 alone.
    const std::size_t first = used_.empty() ? 0 : used_.front();
    out.write(1, 1);
    out.write(used_.size() == 2 ? 1 : 0, 1);
    if (first <= 1) {
        out.write(0, 1);
        out.write(static_cast<std::uint32_t>(first), 1);
    } else {
        out.write(1, 1);
        out.write(static_cast<std::uint32_t>(first), kSimpleSymbolBits);
    }
    if (used_.size() == 2) {
        out.write(static_cast<std::uint32_t>(used_.back()), kSimpleSymbolBits);
    }
}

void PrefixCode::writeCodeLengths(BitWriter &out) const
{
    const std::vector<LengthToken> tokens = lengthTokens(lengths_);
    std::array<std::uint32_t, kCodeLengthSymbols> counts{};
    for (const LengthToken &token : tokens) {
        ++counts[token.symbol];
    }
    const PrefixCode lengthCode(counts, kCodeLengthCodeMaxLength);
    std::size_t written = kCodeLengthSymbols;
    while (written > kFewestCodeLengthCodes &&
           lengthCode.length(kCodeLengthOrder[written - 1]) == 0) {
        --written;
    }
    out.write(static_cast<std::uint32_t>(written - kFewestCodeLengthCodes), kCodeLengthCountBits);
    for (std::size_t i = 0; i < written; ++i) {
        out.write(static_cast<std::uint32_t>(lengthCode.length(kCodeLengthOrder[i])),
                  kCodeLengthCodeLengthBits);
    }
    // 0: the lengths go on until every symbol of the alphabet has one.
    out.write(0, 1);
    for (const LengthToken &token : tokens) {
        lengthCode.writeSymbol(out, token.symbol);
        out.write(token.extra, token.extraBits);
    }
}
