// The pass conversion's kernels. Every kernel gives the bytes of rotatePassPerDot and a bound
// on the column bytes holding a dot (rotate_pass.hpp); they differ only in the instructions
// they use. rotatePass runs the fastest one this processor has, chosen once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace driver {

using RotateKernel = std::size_t (*)(const std::uint8_t* source, std::uint8_t* destination,
                                     std::uint16_t rowBytes, std::uint16_t bytesPerColumn);

struct PassKernel {
    const char* name;  // "scalar", "sse2", "avx2", "gfni"
    RotateKernel convert;
};

// 8 × 8 dot blocks transposed on 64-bit words: runs anywhere, and is what the others are
// checked against.
std::size_t rotatePassScalar(const std::uint8_t* source, std::uint8_t* destination,
                             std::uint16_t rowBytes, std::uint16_t bytesPerColumn);

#if defined(__x86_64__)
// 128 dots of eight rows at a time in SSE2 registers, the same exchanges as the scalar form.
std::size_t rotatePassSse2(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint16_t rowBytes, std::uint16_t bytesPerColumn);
// 256 dots at a time in AVX2 registers.
std::size_t rotatePassAvx2(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint16_t rowBytes, std::uint16_t bytesPerColumn);
// 256 dots at a time, each 8 × 8 block transposed by one GF(2) affine instruction (GFNI).
std::size_t rotatePassGfni(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint16_t rowBytes, std::uint16_t bytesPerColumn);
#endif

// The kernels this processor can run, the scalar one first and the fastest last; `count`
// receives how many.
const PassKernel* passKernels(std::size_t* count);

}  // namespace driver
