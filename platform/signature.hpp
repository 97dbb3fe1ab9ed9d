// Compile-time codes of entry-point signatures: every argument and result is a u16 or a u32.
#pragma once

#include <cstdint>
#include <type_traits>

namespace platform {

template <class T>
constexpr std::uint32_t wordCode() {
    if constexpr (std::is_void_v<T>) {
        return 0;
    } else {
        static_assert(std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::uint32_t>,
                      "entry points take and return only u16 and u32 words");
        return std::is_same_v<T, std::uint16_t> ? 1 : 2;
    }
}

// Result code in bits 0-1, argument count in bits 2-5, argument i's code at bit 8 + 2i.
template <class R, class... A>
constexpr std::uint32_t signatureCode() {
    static_assert(sizeof...(A) <= 12, "too many arguments for a signature code");
    std::uint32_t code = wordCode<R>() | static_cast<std::uint32_t>(sizeof...(A)) << 2;
    std::uint32_t shift = 8;
    ((code |= wordCode<A>() << shift, shift += 2), ...);
    return code;
}

}  // namespace platform
