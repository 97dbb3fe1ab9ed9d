// PNG through libpng: grey, palette, RGB, with or without alpha (composed over white paper),
// 1 to 16 bits, interlaced or not. Rows are decoded one at a time; an interlaced image is
// decoded whole first, within kMaxHeldImageBytes.
#pragma once

#include <memory>
#include <string>

#include "host/image/byte_source.hpp"
#include "host/image/row_reader.hpp"

namespace image {

// Reads the PNG header from `source` (which must outlive the reader). Nothing and a one-line
// reason in `error` when the header is bad or the image is outside the limits.
std::unique_ptr<RowReader> openPng(ByteSource& source, std::string* error);

}  // namespace image
