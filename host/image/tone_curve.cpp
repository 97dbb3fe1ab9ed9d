/*
 * Fills a 256-entry table once, so applying the curve is one lookup; with gamma 2, 64 becomes
 * lround(127.75) = 128.
 */
#include "host/image/tone_curve.hpp"

#include <cmath>

namespace image {

ToneCurve::ToneCurve(double gamma) {
    for (unsigned v = 0; v < 256; ++v) {
        const double bent = 255.0 * std::pow(v / 255.0, 1.0 / gamma);
        table_[v] = gamma == 1.0 ? static_cast<std::uint8_t>(v)
                                 : static_cast<std::uint8_t>(std::lround(bent));
        identity_ = identity_ && table_[v] == v;
    }
}

}  // namespace image
