// Protection faults: a bug that would touch memory outside a segment stops the program loudly.
#pragma once

namespace platform {

[[noreturn]] void fault(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
