// The loop every SIMD pass kernel shares: a kernel file includes this after defining its
// `Span` operations, compiled with its own instruction set. Everything here has internal
// linkage, so that code built for one instruction set is never linked into another's place.
//
// Span must give
//   static constexpr std::size_t kBytes;  bytes of a row converted at a time (16 or 32)
//   static bool columns(const std::uint8_t* rows, std::size_t stride, std::uint8_t* out);
//     eight rows of kBytes bytes, `stride` apart, as 8 × kBytes column bytes at `out`, column
//     x (dot x of the rows) at out[x], the top row in the most significant bit; false, with
//     nothing written, when the rows hold no dot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace {

// Three groups' column bytes, column by column, as a 24-pin column's three bytes: a[x], b[x]
// and c[x] go to out[3x], out[3x + 1] and out[3x + 2].
inline void interleaveThree(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                            std::size_t count, std::uint8_t* out) {
    std::size_t x = 0;
#if defined(__SSSE3__)
    // Sixteen columns at a time: output byte q of the 48 is byte q / 3 of group q % 3, each
    // output register the OR of one byte shuffle of every group (-1 picks nothing).
    alignas(16) static constexpr signed char kPick[3][3][16] = {
        {{0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5},
         {-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1},
         {-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1}},
        {{-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1},
         {5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10},
         {-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1}},
        {{-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1},
         {-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1},
         {10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15}},
    };
    for (; x + 16 <= count; x += 16) {
        const __m128i groups[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x))};
        for (int v = 0; v < 3; ++v) {
            __m128i bytes = _mm_setzero_si128();
            for (int g = 0; g < 3; ++g) {
                const __m128i pick = _mm_load_si128(reinterpret_cast<const __m128i*>(kPick[v][g]));
                bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(groups[g], pick));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x + 16 * v), bytes);
        }
    }
#endif
    for (; x < count; ++x) {
        out[3 * x] = a[x];
        out[3 * x + 1] = b[x];
        out[3 * x + 2] = c[x];
    }
}

template <class Span>
std::size_t rotateSpans(const std::uint8_t* source, std::uint8_t* destination, std::size_t stride,
                        std::size_t bytesPerColumn) {
    constexpr std::size_t kBytes = Span::kBytes;
    alignas(32) std::uint8_t columns[3][8 * kBytes];
    alignas(32) std::uint8_t padded[8 * kBytes];
    std::size_t end = 0;
    for (std::size_t first = 0; first < stride; first += kBytes) {
        const std::size_t bytes = stride - first < kBytes ? stride - first : kBytes;
        const std::size_t x0 = 8 * first, count = 8 * bytes;  // the span's columns
        bool dots = false;
        for (std::size_t k = 0; k < bytesPerColumn; ++k) {
            const std::uint8_t* span = source + k * 8 * stride + first;
            std::size_t spanStride = stride;
            if (bytes < kBytes) {
                // The row's last bytes, padded with blank dots.
                std::memset(padded, 0, sizeof padded);
                for (std::size_t r = 0; r < 8; ++r) {
                    std::memcpy(padded + r * kBytes, span + r * stride, bytes);
                }
                span = padded;
                spanStride = kBytes;
            }
            if (bytesPerColumn == 1 && bytes == kBytes) {
                // Column bytes lie side by side: straight into place.
                dots = Span::columns(span, spanStride, destination + x0) || dots;
            } else if (bytesPerColumn == 3) {
                // Gathered, then interleaved below.
                if (Span::columns(span, spanStride, columns[k])) {
                    dots = true;
                } else {
                    std::memset(columns[k], 0, count);
                }
            } else if (Span::columns(span, spanStride, columns[0])) {
                dots = true;
                std::uint8_t* out = destination + x0 * bytesPerColumn + k;
                for (std::size_t x = 0; x < count; ++x) out[x * bytesPerColumn] = columns[0][x];
            }
        }
        if (!dots) continue;  // the destination is cleared already
        if (bytesPerColumn == 3) {
            interleaveThree(columns[0], columns[1], columns[2], count, destination + 3 * x0);
        }
        end = (x0 + count) * bytesPerColumn;
    }
    return end;
}

}  // namespace
