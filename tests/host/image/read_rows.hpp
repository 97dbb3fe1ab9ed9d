// Reading a picture's rows whole, for tests that compare pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/image/byte_source.hpp"
#include "host/image/row_reader.hpp"

namespace image_tests {

// Every row, one after another; stops at the first fault (see reader.error()).
inline std::vector<std::uint8_t> readAllRows(image::RowReader& reader) {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> row(reader.header().rowBytes());
    for (std::uint32_t y = 0; y < reader.header().height; ++y) {
        if (!reader.readRow(row)) break;
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return pixels;
}

// A reader opened on bytes with `open` (openPng, openJpeg, openNetpbm), kept with its source.
struct Opened {
    std::unique_ptr<image::ByteSource> source;
    std::unique_ptr<image::RowReader> reader;
    std::string error;
};

template <class Open>
Opened openBytes(Open open, const std::string& bytes) {
    Opened opened;
    opened.source = image::ByteSource::fromBytes(bytes);
    opened.reader = open(*opened.source, &opened.error);
    return opened;
}

}  // namespace image_tests
