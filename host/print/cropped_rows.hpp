// The part of a picture that fills the paper: rows and columns from an offset, the rest of
// its source read and dropped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "host/image/row_reader.hpp"

namespace host {

class CroppedRows : public image::RowReader {
  public:
    // `source` must outlive the rows; the window must lie within it.
    CroppedRows(image::RowReader& source, std::uint32_t left, std::uint32_t top,
                std::uint32_t width, std::uint32_t height)
        : source_(source), left_(left), top_(top), row_(source.header().rowBytes()) {
        header_ = source.header();
        header_.width = width;
        header_.height = height;
        header_.bilevel = false;  // packed rows would need shifting: they go as grey
    }

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override {
        for (; top_ > 0; --top_) {
            if (!source_.readRow(row_)) return fail(source_.error());
        }
        if (!source_.readRow(row_)) return fail(source_.error());
        const std::size_t samples = image::samplesPerPixel(header_.kind);
        std::copy_n(row_.begin() + std::ptrdiff_t(left_ * samples), header_.rowBytes(),
                    row.begin());
        return true;
    }

  private:
    image::RowReader& source_;
    std::uint32_t left_;
    std::uint32_t top_;  // rows still to drop before the first
    std::vector<std::uint8_t> row_;
};

}  // namespace host
