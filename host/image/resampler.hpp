// Resizing a picture's rows on the way through, by area averaging: an output pixel is the
// mean of the source area it covers, each source pixel weighted by the share of it that is
// covered. Exact integer arithmetic, so the same picture gives the same dots everywhere; a
// picture kept at its size passes through untouched.
#pragma once

#include <cstdint>
#include <memory>

#include "host/image/row_reader.hpp"

namespace image {

// Rows of `source` (which must outlive the result) at `width` × `height`, both at least 1,
// `width` at most kMaxImageSide; memory grows with the widths, not the heights. Faults of the
// source are the result's faults.
std::unique_ptr<RowReader> resample(RowReader& source, std::uint32_t width, std::uint32_t height);

}  // namespace image
