// Turning ink coverage into dots, one row at a time: Floyd-Steinberg error diffusion in
// serpentine order, an 8 x 8 Bayer matrix, or a 50 % threshold. Coverage 0 is no ink and
// 255 full ink (a lightness v gives coverage 255 - v); in an area of even coverage c the
// share of dots is c/255, and coverage 0 and 255 give no dot and a dot exactly, so
// bilevel input keeps its own dots with every method.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace image {

enum class DitherMethod { floydSteinberg, ordered, threshold };

// "fs", "ordered", "threshold", as the command line names them.
std::optional<DitherMethod> ditherMethodNamed(std::string_view name);

// One plane's ditherer; rows come top to bottom, each `width` pixels.
class Ditherer {
  public:
    Ditherer(DitherMethod method, std::uint32_t width);

    // Decides the dots of the next row: ORs `bit` into colours[x] where a dot goes.
    void row(std::span<const std::uint8_t> coverage, std::span<std::uint8_t> colours,
             std::uint8_t bit);

  private:
    void diffuse(std::span<const std::uint8_t> coverage, std::span<std::uint8_t> colours,
                 std::uint8_t bit);
    bool blankAhead(std::span<const std::uint8_t> coverage, std::uint32_t first) const;
    bool isPure(std::span<const std::uint8_t> coverage) const;
    template <int kStep>
    bool diffuseRow(std::span<const std::uint8_t> coverage, std::span<std::uint8_t> colours,
                    std::uint8_t bit);

    DitherMethod method_;
    std::uint32_t width_;
    std::uint32_t y_ = 0;
    // Errors carried into this row and the next, with one spare entry at either end.
    std::vector<std::int32_t> thisRow_, nextRow_;
    // Whether thisRow_ may hold an error other than 0.
    bool errorsCarried_ = false;
};

}  // namespace image
