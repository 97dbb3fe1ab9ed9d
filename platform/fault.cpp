/*
 * Writes a prefixed printf-style message to stderr and aborts the process, so control never
 * returns to the caller.
 */
#include "platform/fault.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {

void fault(const char* format, ...) {
    std::fputs("pinprint: protection fault: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace platform
