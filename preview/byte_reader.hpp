// Reading a stream byte by byte without ever passing its end: a command either gets all the
// bytes it asks for or learns that the stream ended first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace preview {

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool atEnd() const { return position_ == bytes_.size(); }
    std::size_t offset() const { return position_; }
    std::size_t left() const { return bytes_.size() - position_; }

    // The next byte, or nothing at the end.
    std::optional<std::uint8_t> next() {
        if (atEnd()) return std::nullopt;
        return bytes_[position_++];
    }
    // The next `count` bytes if the stream holds them all; otherwise nothing, and the
    // position stays.
    std::optional<std::span<const std::uint8_t>> take(std::size_t count) {
        if (count > left()) return std::nullopt;
        const auto taken = bytes_.subspan(position_, count);
        position_ += count;
        return taken;
    }
    // Up to `count` bytes: all the stream has left when it is shorter.
    std::span<const std::uint8_t> takeUpTo(std::size_t count) {
        const std::size_t n = count < left() ? count : left();
        const auto taken = bytes_.subspan(position_, n);
        position_ += n;
        return taken;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// A little-endian 16-bit count, as nL nH.
inline std::uint32_t wordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
}

}  // namespace preview
