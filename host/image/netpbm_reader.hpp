// Netpbm images: PBM, PGM and PPM, plain (P1-P3) and raw (P4-P6), with maxval up to 65535.
// A file may hold several images one after another, as the Netpbm tools write them; each is
// opened in turn once the one before it has been read to its end.
#pragma once

#include <memory>
#include <string>

#include "host/image/byte_source.hpp"
#include "host/image/row_reader.hpp"

namespace image {

// Reads the header of the image that starts at `source`'s position. Nothing and a one-line
// reason in `error` when it is bad or outside the limits.
std::unique_ptr<RowReader> openNetpbm(ByteSource& source, std::string* error);

// After an image has been read to its end: skips the whitespace that may separate it from
// the next one, and says whether another image follows. At the end of the file it returns
// false with `error` empty; anything other than an image there is a fault.
bool nextNetpbmFollows(ByteSource& source, std::string* error);

}  // namespace image
