// The pass conversion in SSE2: sixteen bytes of each of eight rows in eight registers, the
// 8 × 8 blocks transposed by the scalar form's three exchange steps on both 64-bit halves
// at once, then the bytes regrouped so that each column's byte comes in column order.
#if defined(__x86_64__)
#include <emmintrin.h>

#include "driver/output/rotate_kernels.hpp"
#include "driver/output/rotate_simd_loop.hpp"

namespace {

template <int d>
inline void exchange(__m128i& a, __m128i& b, __m128i lowHalves) {
    const __m128i swapped = _mm_and_si128(_mm_xor_si128(a, _mm_srli_epi64(b, d)), lowHalves);
    a = _mm_xor_si128(a, swapped);
    b = _mm_xor_si128(b, _mm_slli_epi64(swapped, d));
}

// w[i] byte m of each half: byte i of block m's columns. Out: the 64 columns of each half.
inline void storeColumns(const __m128i (&w)[8], std::uint8_t* out) {
    for (int half = 0; half < 2; ++half) {
        __m128i a[4];
        for (int p = 0; p < 4; ++p) {
            a[p] = half == 0 ? _mm_unpacklo_epi8(w[2 * p], w[2 * p + 1])
                             : _mm_unpackhi_epi8(w[2 * p], w[2 * p + 1]);
        }
        const __m128i b0 = _mm_unpacklo_epi16(a[0], a[1]), b1 = _mm_unpackhi_epi16(a[0], a[1]);
        const __m128i b2 = _mm_unpacklo_epi16(a[2], a[3]), b3 = _mm_unpackhi_epi16(a[2], a[3]);
        std::uint8_t* o = out + 64 * half;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi32(b0, b2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_unpackhi_epi32(b0, b2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32), _mm_unpacklo_epi32(b1, b3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 48), _mm_unpackhi_epi32(b1, b3));
    }
}

struct Sse2Span {
    static constexpr std::size_t kBytes = 16;
    static bool columns(const std::uint8_t* rows, std::size_t stride, std::uint8_t* out) {
        __m128i w[8];
        __m128i any = _mm_setzero_si128();
        for (std::size_t r = 0; r < 8; ++r) {
            w[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + r * stride));
            any = _mm_or_si128(any, w[r]);
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF) return false;
        const __m128i m4 = _mm_set1_epi8(0x0F), m2 = _mm_set1_epi8(0x33), m1 = _mm_set1_epi8(0x55);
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

std::size_t rotatePassSse2(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint16_t rowBytes, std::uint16_t bytesPerColumn) {
    return rotateSpans<Sse2Span>(source, destination, rowBytes, bytesPerColumn);
}

}  // namespace driver
#endif
