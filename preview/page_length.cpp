// Page lengths as users give them: "11in", "297mm", or dots of the grid ("1980").
#include <cmath>
#include <cstdlib>

#include "preview/preview.hpp"
#include "preview/units.hpp"

namespace preview {

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

std::optional<std::int64_t> parsePageLength(const std::string& text, const Grid& grid,
                                            std::string* error) {
    std::string number = text;
    double unitsPerCount = static_cast<double>(kUnitsPerInch) / grid.verticalDpi;
    if (text.ends_with("in")) {
        number = text.substr(0, text.size() - 2);
        unitsPerCount = kUnitsPerInch;
    } else if (text.ends_with("mm")) {
        number = text.substr(0, text.size() - 2);
        unitsPerCount = kUnitsPerInch / kMillimetresPerInch;
    }
    char* end = nullptr;
    const double count = number.empty() ? 0 : std::strtod(number.c_str(), &end);
    const bool wellFormed = !number.empty() && end == number.c_str() + number.size() &&
                            number.find_first_not_of("0123456789.") == std::string::npos;
    if (!wellFormed) {
        *error = "page length " + text +
                 ": give inches (11in), millimetres (297mm) or dots of the grid (1980)";
        return std::nullopt;
    }
    const double units = std::round(count * unitsPerCount);
    const double rows = units * grid.verticalDpi / kUnitsPerInch;
    if (rows < 1 || rows > kMaxPictureHeight ||
        rows * kDefaultPaperInches * grid.horizontalDpi > static_cast<double>(kMaxPictureDots)) {
        *error = "page length " + text + " is " +
                 (rows < 1 ? "shorter than a dot"
                           : "longer than a picture may be (" + std::to_string(kMaxPictureHeight) +
                                 " rows, " + std::to_string(kMaxPictureDots) + " dots)");
        return std::nullopt;
    }
    return static_cast<std::int64_t>(units);
}

}  // namespace preview
