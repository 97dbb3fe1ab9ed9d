// A ceiling on the filter's memory. libcups sizes its line buffer by a page header's
// cupsBytesPerLine when it reads the header, before the filter can check it, so a header
// that claims gigabytes a line would have that much reserved; under the ceiling the
// reservation fails and libcups refuses the header. The largest page the filter accepts
// (65,535 CMYK dots a line) needs far less.
#pragma once

#include <sys/resource.h>

namespace filter {

constexpr rlim_t kMostDataBytes = rlim_t{1} << 30;  // 1 GiB

// AddressSanitizer reserves terabytes of shadow memory at start: its builds go without.
#if defined(__SANITIZE_ADDRESS__)
#define PINPRINT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PINPRINT_ADDRESS_SANITIZER 1
#endif
#endif

inline void capMemory() {
#ifndef PINPRINT_ADDRESS_SANITIZER
    rlimit limit{};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0) return;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMostDataBytes) {
        limit.rlim_cur = kMostDataBytes;
        ::setrlimit(RLIMIT_DATA, &limit);
    }
#endif
}

}  // namespace filter
