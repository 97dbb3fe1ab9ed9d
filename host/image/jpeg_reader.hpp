// JPEG through libjpeg-turbo: grey, YCbCr/RGB and CMYK (Adobe's inverted CMYK as Photoshop
// writes it), baseline or progressive. A file cut short or with corrupt entropy-coded data
// is a fault, not a picture with a grey bottom; harmless warnings are ignored.
#pragma once

#include <memory>
#include <string>

#include "host/image/byte_source.hpp"
#include "host/image/row_reader.hpp"

namespace image {

// Reads the JPEG header from `source` (which must outlive the reader). Nothing and a
// one-line reason in `error` when the header is bad or the image is outside the limits.
std::unique_ptr<RowReader> openJpeg(ByteSource& source, std::string* error);

}  // namespace image
