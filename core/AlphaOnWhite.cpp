#include "core/AlphaOnWhite.h"

#include "core/VectorLevel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

#if defined(__SSE2__)

// The usual layout with alpha, 0xAARRGGBB, laid on white several pixels at a time, exactly as
// onWhite() does it, but worked out as 255 - round((255 - c) * alpha / 255), which is the same
// (the rounding never meets a half) and saves the additions. Red and blue, and green and alpha,
// sit in 16-bit lanes; round(t / 255) for t up to 255 * 255 is ((t + 128) * 257) >> 16 exactly,
// a multiplication that keeps the high half. The picture must cost little more with alpha than
// without, so the widest registers the processor has are used: every x86-64 processor has those
// of SSE2, most those of AVX2. Each returns how many pixels it did.

// Broadcasts the alpha byte of each 32-bit word into both its 16-bit lanes.
__m128i alphaLanes(__m128i words)
{
    const __m128i alpha = _mm_srli_epi32(words, 24);
    return _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
}

__attribute__((target("avx2"))) __m256i alphaLanes(__m256i words)
{
    const __m256i alpha = _mm256_srli_epi32(words, 24);
    return _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
}

std::size_t layGroupsOnWhiteSse2(const std::uint8_t *row, std::uint32_t *pixels, std::size_t count)
{
    const __m128i colours = _mm_set1_epi32(0x00ffffff);
    const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(128);
    const __m128i by257 = _mm_set1_epi16(257);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaquePixel));
    std::size_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 4 * x));
        const __m128i inverted = _mm_xor_si128(words, colours);
        const __m128i alpha = alphaLanes(words);
        const __m128i redBlue = _mm_mulhi_epu16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(inverted, lowBytes), alpha), half), by257);
        const __m128i green = _mm_mulhi_epu16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(inverted, 8), alpha), half), by257);
        const __m128i shade = _mm_or_si128(redBlue, _mm_slli_epi16(green, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + x),
                         _mm_or_si128(_mm_xor_si128(shade, colours), opaque));
    }
    return x;
}

__attribute__((target("avx2"))) std::size_t
layGroupsOnWhiteAvx2(const std::uint8_t *row, std::uint32_t *pixels, std::size_t count)
{
    const __m256i colours = _mm256_set1_epi32(0x00ffffff);
    const __m256i lowBytes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i by257 = _mm256_set1_epi16(257);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaquePixel));
    std::size_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + 4 * x));
        const __m256i inverted = _mm256_xor_si256(words, colours);
        const __m256i alpha = alphaLanes(words);
        const __m256i redBlue = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(inverted, lowBytes), alpha), half),
            by257);
        const __m256i green = _mm256_mulhi_epu16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(inverted, 8), alpha), half),
            by257);
        const __m256i shade = _mm256_or_si256(redBlue, _mm256_slli_epi16(green, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(pixels + x),
                            _mm256_or_si256(_mm256_xor_si256(shade, colours), opaque));
    }
    return x;
}

std::size_t layGroupsOnWhite(const std::uint8_t *row, std::uint32_t *pixels, std::size_t count)
{
    const std::size_t done =
        vectorLevelAllowed(VectorLevel::Avx2) ? layGroupsOnWhiteAvx2(row, pixels, count) : 0;
    if (!vectorLevelAllowed(VectorLevel::Sse2)) {
        return done;
    }
    return done + layGroupsOnWhiteSse2(row + 4 * done, pixels + done, count - done);
}

#else

std::size_t layGroupsOnWhite(const std::uint8_t *, std::uint32_t *, std::size_t)
{
    return 0;
}

#endif

} // namespace

void layOnWhite(const std::uint8_t *stored, std::uint32_t *pixels, std::size_t count)
{
    for (std::size_t x = layGroupsOnWhite(stored, pixels, count); x < count; ++x) {
        const std::uint32_t word =
            std::uint32_t{stored[4 * x]} | std::uint32_t{stored[4 * x + 1]} << 8 |
            std::uint32_t{stored[4 * x + 2]} << 16 | std::uint32_t{stored[4 * x + 3]} << 24;
        pixels[x] = onWhite(word, word >> 24);
    }
}
