#include "host/job/page_length.hpp"

#include <cctype>

namespace host {

namespace {

std::optional<std::uint64_t> parseLength(const std::string& text, const std::string& option,
                                         bool aboveZero, std::string* error) {
    const std::string what = option + " " + text + ": ";
    std::size_t at = 0;
    std::uint64_t thousandths = 0;
    int decimals = -1;  // -1 until the decimal point
    while (at < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) {
        if (text[at] == '.') {
            if (decimals >= 0) break;
            decimals = 0;
        } else {
            if (decimals == 3 || thousandths > 1'000'000'000) {
                *error = what + "give the length as a number with at most three decimals";
                return std::nullopt;
            }
            thousandths = thousandths * 10 + static_cast<unsigned>(text[at] - '0');
            if (decimals >= 0) ++decimals;
        }
        ++at;
    }
    for (int d = decimals < 0 ? 0 : decimals; d < 3; ++d) thousandths *= 10;
    const std::string unit = text.substr(at);
    if (!aboveZero && at > 0 && unit.empty() && thousandths == 0) return 0;  // no unit needed
    std::uint64_t perUnit = 0;
    if (unit == "in") perUnit = kNanometresPerInch;
    if (unit == "mm") perUnit = kNanometresPerMillimetre;
    if (unit == "cm") perUnit = 10 * kNanometresPerMillimetre;
    if (at == 0 || perUnit == 0) {
        *error = what + "expected a length such as 11in, 12in, 297mm or 70mm";
        return std::nullopt;
    }
    const std::uint64_t nanometres = thousandths * perUnit / 1000;
    if ((aboveZero && nanometres == 0) || nanometres > kMostPageLengthNanometres) {
        *error = what + (aboveZero ? "the length must be above 0 and at most 100in"
                                   : "the length must be at most 100in");
        return std::nullopt;
    }
    return nanometres;
}

}  // namespace

std::optional<std::uint64_t> parseLengthNanometres(const std::string& text,
                                                   const std::string& option, std::string* error) {
    return parseLength(text, option, false, error);
}

std::optional<PageLength> parsePageLength(const std::string& text, std::string* error) {
    const auto nanometres = parseLength(text, "--page-length", true, error);
    if (!nanometres) return std::nullopt;
    return PageLength{*nanometres};
}

std::uint64_t FormFeeder::endPage(std::uint64_t fed) {
    position_ += fed;
    ++pages_;
    // Round to the nearest unit: k × length in units, from nanometres.
    const std::uint64_t end =
        (std::uint64_t(pages_) * length_.nanometres * unitsPerInch_ + kNanometresPerInch / 2) /
        kNanometresPerInch;
    const std::uint64_t rest = end > position_ ? end - position_ : 0;
    position_ += rest;
    return rest;
}

}  // namespace host
