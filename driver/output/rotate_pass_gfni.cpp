// The pass conversion with GFNI: thirty-two bytes of each of eight rows are regrouped so that
// each 64-bit lane holds one 8 × 8 dot block, a row a byte, and one GF(2) affine instruction
// transposes all four blocks of a register: with the matrix the block and each byte of the
// operand a single bit (0x80 >> j), byte j of the result gathers dot j of every row, the top
// row in the most significant bit, which is exactly column j's byte. Compiled for AVX2 and
// GFNI; runs only where the processor has both.
#if defined(__x86_64__)
#include <immintrin.h>

#include "driver/output/rotate_kernels.hpp"
#include "driver/output/rotate_simd_loop.hpp"

namespace {

// c[h][q]: the unpacks' results, q-th quarter of a lane's 64 columns; the low 128-bit
// halves hold lanes 0 (h = 0) and 1 (h = 1), the high halves lanes 2 and 3.
inline void storeLanes(const __m256i (&c)[2][4], std::uint8_t* out) {
    auto* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o + 0, _mm256_permute2x128_si256(c[0][0], c[0][1], 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(c[0][2], c[0][3], 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(c[1][0], c[1][1], 0x20));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(c[1][2], c[1][3], 0x20));
    _mm256_storeu_si256(o + 4, _mm256_permute2x128_si256(c[0][0], c[0][1], 0x31));
    _mm256_storeu_si256(o + 5, _mm256_permute2x128_si256(c[0][2], c[0][3], 0x31));
    _mm256_storeu_si256(o + 6, _mm256_permute2x128_si256(c[1][0], c[1][1], 0x31));
    _mm256_storeu_si256(o + 7, _mm256_permute2x128_si256(c[1][2], c[1][3], 0x31));
}

struct GfniSpan {
    static constexpr std::size_t kBytes = 32;
    static bool columns(const std::uint8_t* rows, std::size_t stride, std::uint8_t* out) {
        __m256i w[8];
        __m256i any = _mm256_setzero_si256();
        for (std::size_t r = 0; r < 8; ++r) {
            w[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + r * stride));
            any = _mm256_or_si256(any, w[r]);
        }
        if (_mm256_testz_si256(any, any)) return false;
        // Byte m of the rows' 64-bit lanes together: block m, rows 0 to 7.
        const __m256i dotSelectors = _mm256_set1_epi64x(0x0102040810204080);
        __m256i c[2][4];
        for (int half = 0; half < 2; ++half) {
            __m256i a[4];
            for (int p = 0; p < 4; ++p) {
                a[p] = half == 0 ? _mm256_unpacklo_epi8(w[2 * p], w[2 * p + 1])
                                 : _mm256_unpackhi_epi8(w[2 * p], w[2 * p + 1]);
            }
            const __m256i b0 = _mm256_unpacklo_epi16(a[0], a[1]),
                          b1 = _mm256_unpackhi_epi16(a[0], a[1]);
            const __m256i b2 = _mm256_unpacklo_epi16(a[2], a[3]),
                          b3 = _mm256_unpackhi_epi16(a[2], a[3]);
            const __m256i blocks[4] = {_mm256_unpacklo_epi32(b0, b2), _mm256_unpackhi_epi32(b0, b2),
                                       _mm256_unpacklo_epi32(b1, b3),
                                       _mm256_unpackhi_epi32(b1, b3)};
            for (int q = 0; q < 4; ++q) {
                c[half][q] = _mm256_gf2p8affine_epi64_epi8(dotSelectors, blocks[q], 0);
            }
        }
        storeLanes(c, out);
        return true;
    }
};

}  // namespace

namespace driver {

std::size_t rotatePassGfni(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint16_t rowBytes, std::uint16_t bytesPerColumn) {
    return rotateSpans<GfniSpan>(source, destination, rowBytes, bytesPerColumn);
}

}  // namespace driver
#endif
