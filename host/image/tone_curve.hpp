// The tone curve applied to lightness values before they become dots. The share of dots in
// an area follows 1 - v/255 on the values as encoded (no conversion to linear light: a
// dot-matrix dot spreads over its neighbours and darkens mid-tones by itself); a gamma G
// bends it, lightening mid-tones for G > 1 and darkening them for G < 1. Black and white
// stay black and white.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace image {

constexpr double kMinGamma = 0.1;
constexpr double kMaxGamma = 10.0;

class ToneCurve {
  public:
    // `gamma` within kMinGamma ... kMaxGamma; 1 leaves every value as it is.
    explicit ToneCurve(double gamma);
    std::uint8_t operator()(std::uint8_t value) const { return table_[value]; }
    void apply(std::span<std::uint8_t> values) const {
        for (std::uint8_t& value : values) value = table_[value];
    }
    bool identity() const { return identity_; }

  private:
    std::array<std::uint8_t, 256> table_{};
    bool identity_ = true;
};

}  // namespace image
