// Numbers from outside (options, arguments) read whole and checked against their range
// before they are converted: NaN, infinities, trailing characters and values beyond the
// range give nothing, so that no such value reaches an integer it does not fit.
#pragma once

#include <optional>
#include <string>

namespace host {

// `text` as a decimal number from `low` to `high` inclusive.
std::optional<double> numberInRange(const std::string& text, double low, double high);
// `text` as a whole number from `low` to `high` inclusive (no fraction, no exponent).
std::optional<long long> wholeNumberInRange(const std::string& text, long long low, long long high);
// A bound for messages: "1", "0.5", "7200".
std::string boundText(double bound);

}  // namespace host
