// Files that are not print streams, told by their first bytes before any is drawn: a picture
// or document given by mistake would otherwise draw as pages of noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace preview {

// Text with no ESC in this many bytes from the start is text, not a stream.
constexpr std::size_t kStreamSniffBytes = 4096;

// Empty for what may be a print stream; else what the bytes are, as the rest of a line
// naming the file ("a JPEG picture, not an ESC/P print stream; print it with pinprint print").
std::string notAPrintStream(std::span<const std::uint8_t> bytes);

}  // namespace preview
