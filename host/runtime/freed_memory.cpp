/*
 * Raises two glibc malloc thresholds for the whole process, so that freed buffers stay in its
 * heap.
 */
#include "host/runtime/freed_memory.hpp"

#include <malloc.h>

namespace host {

namespace {

constexpr int kKeptBytes = 128 << 20;
// On 64-bit systems glibc accepts no larger value for this threshold.
constexpr int kLargestHeapBuffer = 32 << 20;

}  // namespace

void keepFreedMemoryForReuse() {
    mallopt(M_TRIM_THRESHOLD, kKeptBytes);
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBuffer);
}

}  // namespace host
