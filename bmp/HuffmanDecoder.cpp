#include "bmp/HuffmanDecoder.h"

#include "bmp/RunPainters.h"
#include "picture/PictureErrors.h"
#include "storage/ChunkedInput.h"

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

namespace {

// The code words of ITU-T T.4, section 4.1.1: Table 2 gives the terminating codes, a run of 0 to
// 63 pixels (the row of each table below is the run length), Table 3 the make-up codes of 64 to
// 1728 pixels for each colour (row i is 64 * (i + 1) pixels) and the make-up codes of 1792 to
// 2560 pixels that both colours share. Bits are written first to last.
constexpr std::array<std::string_view, 64> kWhiteTerminating = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
};

constexpr std::array<std::string_view, 64> kBlackTerminating = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111",
};

constexpr std::array<std::string_view, 27> kWhiteMakeUp = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011",
};

constexpr std::array<std::string_view, 27> kBlackMakeUp = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101",
};

// 1792 to 2560 pixels, 64 apart, for either colour.
constexpr std::array<std::string_view, 13> kSharedMakeUp = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111",
};

constexpr int kMakeUpStep = 64;
constexpr int kFirstSharedMakeUp = 1792;
// No code word is longer.
constexpr int kLongestCode = 13;
// The end of line, EOL: eleven 0 bits and a 1. Fill bits, more 0 bits, may stand before it. No
// code word starts with eight 0 bits, so these can only be an EOL or fill.
constexpr int kEndOfLineZeros = 11;
constexpr int kNoCodeZeros = 8;

enum class CodeKind : std::uint8_t
{
    None,
    MakeUp,
    Terminating,
};

struct Code
{
    std::uint16_t run = 0;
    std::uint8_t length = 0;
    CodeKind kind = CodeKind::None;
};

// What the next kLongestCode bits of the stream start with, for every value they can have.
using CodeTable = std::array<Code, std::size_t{1} << kLongestCode>;

void addCode(CodeTable &table, std::string_view bits, int run, CodeKind kind)
{
    std::size_t value = 0;
    for (const char bit : bits) {
        value = value << 1 | (bit == '1' ? 1u : 0u);
    }
    const auto spare = static_cast<std::size_t>(kLongestCode) - bits.size();
    for (std::size_t low = 0; low < std::size_t{1} << spare; ++low) {
        table[value << spare | low] = {static_cast<std::uint16_t>(run),
                                       static_cast<std::uint8_t>(bits.size()), kind};
    }
}

CodeTable codeTable(const std::array<std::string_view, 64> &terminating,
                    const std::array<std::string_view, 27> &makeUp)
{
    CodeTable table{};
    for (std::size_t run = 0; run < terminating.size(); ++run) {
        addCode(table, terminating[run], static_cast<int>(run), CodeKind::Terminating);
    }
    for (std::size_t i = 0; i < makeUp.size(); ++i) {
        addCode(table, makeUp[i], kMakeUpStep * static_cast<int>(i + 1), CodeKind::MakeUp);
    }
    for (std::size_t i = 0; i < kSharedMakeUp.size(); ++i) {
        addCode(table, kSharedMakeUp[i], kFirstSharedMakeUp + kMakeUpStep * static_cast<int>(i),
                CodeKind::MakeUp);
    }
    return table;
}

const CodeTable &whiteCodes()
{
    static const CodeTable table = codeTable(kWhiteTerminating, kWhiteMakeUp);
    return table;
}

const CodeTable &blackCodes()
{
    static const CodeTable table = codeTable(kBlackTerminating, kBlackMakeUp);
    return table;
}

// The stream's bits, the most significant bit of each byte first, as fax machines and TIFF
// files (FillOrder 1) send them.
class BitReader
{
public:
    explicit BitReader(ChunkedInput &input) : input_(input) {}

    // The next count bits (at most kLongestCode), first bit highest; bits past the end of the
    // stream read as 0.
    std::uint32_t peek(int count)
    {
        if (count_ < count) {
            fill();
        }
        return static_cast<std::uint32_t>(bits_ >> (64 - count));
    }
    // Whether the stream still holds count bits.
    bool has(int count)
    {
        if (count_ < count) {
            fill();
        }
        return count_ >= count;
    }
    // Passes over count bits; throws the read error when the stream has fewer.
    void consume(int count)
    {
        if (!has(count)) {
            throw readError();
        }
        bits_ <<= count;
        count_ -= count;
    }

private:
    void fill()
    {
        while (count_ <= 56 && !input_.atEnd()) {
            bits_ |= std::uint64_t{*input_.take(1)} << (56 - count_);
            count_ += 8;
        }
    }

    ChunkedInput &input_;
    // The bits not yet consumed, the next one highest.
    std::uint64_t bits_ = 0;
    int count_ = 0;
};

// Passes over the ends of line, with their fill, that may stand before a row. The 0 bits are
// counted many at a time: fill may be long.
void skipEndsOfLine(BitReader &reader)
{
    while (reader.peek(kNoCodeZeros) == 0) {
        int zeros = 0;
        for (;;) {
            const std::uint32_t bits = reader.peek(kLongestCode);
            if (bits != 0) {
                const int leading = std::countl_zero(bits) - (32 - kLongestCode);
                reader.consume(leading);
                zeros += leading;
                break;
            }
            reader.consume(kLongestCode);
            zeros += kLongestCode;
        }
        if (zeros < kEndOfLineZeros) {
            throw invalidBitmapError();
        }
        reader.consume(1);
    }
}

// The length of the next run, its make-up codes and its terminating code, at most left pixels.
std::int64_t readRun(BitReader &reader, const CodeTable &codes, std::int64_t left)
{
    std::int64_t run = 0;
    for (;;) {
        const Code &code = codes[reader.peek(kLongestCode)];
        if (code.kind == CodeKind::None) {
            // Bits that start no code word, or the end of the stream read as 0 bits.
            throw reader.has(kLongestCode) ? invalidBitmapError() : readError();
        }
        reader.consume(code.length);
        run += code.run;
        if (run > left) {
            throw invalidBitmapError();
        }
        if (code.kind == CodeKind::Terminating) {
            return run;
        }
    }
}

} // namespace

HuffmanDecoder::HuffmanDecoder(const BmpHeader &header)
    : width_(header.width), height_(header.height), white_(header.indexTable()[0]),
      black_(header.indexTable()[1])
{}

// Rows come from the bottom; the painter is given rows counted from the top. Each run costs the
// same whatever its length, so a picture costs what its stream holds.
template <typename Paint>
void HuffmanDecoder::walk(ByteSource &source, Paint paint) const
{
    ChunkedInput input(source);
    BitReader reader(input);
    for (std::int64_t y = height_; y-- > 0;) {
        skipEndsOfLine(reader);
        bool white = true;
        for (std::int64_t x = 0; x < width_; white = !white) {
            const std::int64_t run =
                readRun(reader, white ? whiteCodes() : blackCodes(), width_ - x);
            if (run > 0) {
                paint.run(y, x, static_cast<std::size_t>(run), white ? white_ : black_);
            }
            x += run;
        }
    }
}

template void HuffmanDecoder::walk(ByteSource &, NoPainter) const;
template void HuffmanDecoder::walk(ByteSource &, PicturePainter) const;
template void HuffmanDecoder::walk(ByteSource &, ThumbnailPainter) const;
