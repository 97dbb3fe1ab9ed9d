// The pass conversion in AVX2: thirty-two bytes of each of eight rows, the scalar form's
// exchange steps on four 64-bit lanes at once, then the bytes regrouped into column order.
// This file is compiled for AVX2 and runs only where the processor has it.
#if defined(__x86_64__)
#include <immintrin.h>

#include "driver/output/rotate_kernels.hpp"
#include "driver/output/rotate_simd_loop.hpp"

namespace {

template <int d>
inline void exchange(__m256i& a, __m256i& b, __m256i lowHalves) {
    const __m256i swapped =
        _mm256_and_si256(_mm256_xor_si256(a, _mm256_srli_epi64(b, d)), lowHalves);
    a = _mm256_xor_si256(a, swapped);
    b = _mm256_xor_si256(b, _mm256_slli_epi64(swapped, d));
}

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

// w[i] byte m of each 64-bit lane: byte i of block m's columns. Out: the 256 columns, lane
// by lane (unpacking works within 128-bit halves, which hold lanes 0-1 and 2-3).
inline void storeColumns(const __m256i (&w)[8], std::uint8_t* out) {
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
        c[half][0] = _mm256_unpacklo_epi32(b0, b2);
        c[half][1] = _mm256_unpackhi_epi32(b0, b2);
        c[half][2] = _mm256_unpacklo_epi32(b1, b3);
        c[half][3] = _mm256_unpackhi_epi32(b1, b3);
    }
    storeLanes(c, out);
}

struct Avx2Span {
    static constexpr std::size_t kBytes = 32;
    static bool columns(const std::uint8_t* rows, std::size_t stride, std::uint8_t* out) {
        __m256i w[8];
        __m256i any = _mm256_setzero_si256();
        for (std::size_t r = 0; r < 8; ++r) {
            w[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + r * stride));
            any = _mm256_or_si256(any, w[r]);
        }
        if (_mm256_testz_si256(any, any)) return false;
        const __m256i m4 = _mm256_set1_epi8(0x0F), m2 = _mm256_set1_epi8(0x33),
                      m1 = _mm256_set1_epi8(0x55);
        exchange<4>(w[0], w[4], m4);
        exchange<4>(w[1], w[5], m4);
        exchange<4>(w[2], w[6], m4);
        exchange<4>(w[3], w[7], m4);
        exchange<2>(w[0], w[2], m2);
        exchange<2>(w[1], w[3], m2);
        exchange<2>(w[4], w[6], m2);
        exchange<2>(w[5], w[7], m2);
        exchange<1>(w[0], w[1], m1);
        exchange<1>(w[2], w[3], m1);
        exchange<1>(w[4], w[5], m1);
        exchange<1>(w[6], w[7], m1);
        storeColumns(w, out);
        return true;
    }
};

}  // namespace

namespace driver {

std::size_t rotatePassAvx2(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint16_t rowBytes, std::uint16_t bytesPerColumn) {
    return rotateSpans<Avx2Span>(source, destination, rowBytes, bytesPerColumn);
}

}  // namespace driver
#endif
