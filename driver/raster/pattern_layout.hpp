// One pattern row laid out as the destination bytes of a fill row, for the streamed fill.
#pragma once

#include <cstdint>

namespace driver {

// How the rows of one pattern are laid out for one fill: worked out once per fill, as it
// costs divisions. Image bit i (top bit of byte 0 first) shows pattern column
// (column0 + i) mod width.
struct RowLayout {
    std::uint32_t bytes;    // of each image
    std::uint32_t width;    // dots per pattern row, at least 1
    std::uint32_t column0;  // below width
    std::uint32_t period;   // bytes after which an image repeats
    std::uint32_t step;     // column advance of 64 dots, modulo the width
    std::uint32_t made;     // for rows of up to 64 dots, words made before the copying
};

RowLayout planRowLayout(std::uint32_t bytes, std::uint32_t width, std::uint32_t column0);

// Lays out `row`, which holds (width + 7) / 8 bytes, first dot in the top bit, the low bits
// of its last byte ignored; reads no byte outside it.
void layOutPatternRow(std::uint8_t* image, const RowLayout& layout, const std::uint8_t* row);

}  // namespace driver
