/*
 * Parses text with the C library, then rejects partial reads and values outside the bounds.
 */
#include "host/runtime/number_range.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace host {

std::optional<double> numberInRange(const std::string& text, double low, double high) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Comparing with the string's real end also refuses an embedded NUL, where strtod stops.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    if (!(value >= low && value <= high)) return std::nullopt;
    return value;
}

std::optional<long long> wholeNumberInRange(const std::string& text, long long low,
                                            long long high) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtoll reports overflow through errno and returns a clamped value that might pass the range
    // check; success leaves errno alone, so it is cleared first.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::string boundText(double bound) {
    std::ostringstream text;
    text << bound;
    return text.str();
}

}  // namespace host
