// Page lengths as users give them: "11in", "8.5in", "297mm", "21cm" (at most three
// decimals), or dots of the grid ("1980"), the same lengths pinprint print takes.
#include <cctype>

#include "preview/preview.hpp"
#include "preview/units.hpp"

namespace preview {

namespace {

constexpr std::int64_t kNanometresPerInch = 25'400'000;

}  // namespace

std::optional<std::int64_t> parsePageLength(const std::string& text, const Grid& grid,
                                            std::string* error, std::int64_t* nanometres) {
    const std::string usage = "page length " + text +
                              ": give inches (11in), millimetres (297mm) or dots of the grid "
                              "(1980), with at most three decimals";
    std::size_t at = 0;
    std::int64_t thousandths = 0;
    int decimals = -1;  // -1 until the decimal point
    for (; at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) ||
                                (text[at] == '.' && decimals < 0));
         ++at) {
        if (text[at] == '.') {
            decimals = 0;
            continue;
        }
        if (decimals == 3 || thousandths > 1'000'000'000) {
            *error = usage;
            return std::nullopt;
        }
        thousandths = thousandths * 10 + (text[at] - '0');
        if (decimals >= 0) ++decimals;
    }
    for (int d = decimals < 0 ? 0 : decimals; d < 3; ++d) thousandths *= 10;
    const std::string unit = text.substr(at);
    std::int64_t perUnit = 0;  // nanometres; 0 for dots
    if (unit == "in") perUnit = kNanometresPerInch;
    if (unit == "mm") perUnit = 1'000'000;
    if (unit == "cm") perUnit = 10'000'000;
    if (at == 0 || (perUnit == 0 && !unit.empty())) {
        *error = usage;
        return std::nullopt;
    }
    // Rounded to the nearest 1/21600 inch; a length in dots is exact in the grid's rows.
    const std::int64_t exact = thousandths * perUnit / 1000;
    const std::int64_t units =
        perUnit != 0
            ? (exact * kUnitsPerInch + kNanometresPerInch / 2) / kNanometresPerInch
            : (thousandths * kUnitsPerInch + 500 * grid.verticalDpi) / (1000 * grid.verticalDpi);
    const double rows = static_cast<double>(units) * grid.verticalDpi / kUnitsPerInch;
    if (rows < 1 || rows > kMaxPictureHeight ||
        rows * kDefaultPaperInches * grid.horizontalDpi > static_cast<double>(kMaxPictureDots)) {
        *error = "page length " + text + " is " +
                 (rows < 1 ? "shorter than a dot"
                           : "longer than a picture may be (" + std::to_string(kMaxPictureHeight) +
                                 " rows, " + std::to_string(kMaxPictureDots) + " dots)");
        return std::nullopt;
    }
    if (nanometres != nullptr) *nanometres = perUnit != 0 ? exact : 0;
    return units;
}

}  // namespace preview
