// A stage that changes nothing: hands on its source's rows as they are, so that a caller can
// treat "no conversion needed" like any other stage.
#pragma once

#include <span>

#include "host/image/row_reader.hpp"

namespace image {

class PassThrough : public RowReader {
  public:
    explicit PassThrough(RowReader& source) : source_(source) { header_ = source.header(); }

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override {
        return source_.readRow(row) || fail(source_.error());
    }
    bool decodeBits(std::span<std::uint8_t> bits) override {
        return source_.readBits(bits) || fail(source_.error());
    }

  private:
    RowReader& source_;
};

}  // namespace image
