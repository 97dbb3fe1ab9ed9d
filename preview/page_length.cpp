// A page length as the previewer cuts the paper: in 1/21600 inch, from a length in
// nanometres or in dots of the grid, within what one picture may hold.
#include "preview/preview.hpp"
#include "preview/units.hpp"

namespace preview {

namespace {

constexpr std::int64_t kNanometresPerInch = 25'400'000;

}  // namespace

std::optional<std::int64_t> pageLengthUnits(std::int64_t nanometres, std::int64_t dotThousandths,
                                            const Grid& grid, std::string* error) {
    // Rounded to the nearest 1/21600 inch; a length in dots is exact in the grid's rows.
    const std::int64_t units =
        nanometres != 0 ? (nanometres * kUnitsPerInch + kNanometresPerInch / 2) / kNanometresPerInch
                        : (dotThousandths * kUnitsPerInch + 500 * grid.verticalDpi) /
                              (1000 * std::int64_t{grid.verticalDpi});
    const double rows = static_cast<double>(units) * grid.verticalDpi / kUnitsPerInch;
    if (rows < 1 || rows > kMaxPictureHeight ||
        rows * kDefaultPaperInches * grid.horizontalDpi > static_cast<double>(kMaxPictureDots)) {
        *error = "the page length is " +
                 (rows < 1 ? std::string("shorter than a dot")
                           : "longer than a picture may be (" + std::to_string(kMaxPictureHeight) +
                                 " rows, " + std::to_string(kMaxPictureDots) + " dots)");
        return std::nullopt;
    }
    return units;
}

}  // namespace preview
