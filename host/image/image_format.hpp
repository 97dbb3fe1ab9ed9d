// Which reader an input file needs, told by its first bytes (never by its name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace image {

enum class ImageFormat { png, jpeg, netpbm, pdf, unknown };

// Bytes sniffFormat wants to see; fewer are enough for a short file.
constexpr std::size_t kSniffBytes = 8;

ImageFormat sniffFormat(std::span<const std::uint8_t> head);

// "PNG", "JPEG", "Netpbm", "PDF" for messages.
const char* formatName(ImageFormat format);

}  // namespace image
