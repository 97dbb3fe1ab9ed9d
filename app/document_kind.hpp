// What a document sent as application/octet-stream is, told by its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace app {

// Bytes of a document's start that tell its kind.
constexpr std::size_t kKindBytes = 4096;

enum class DocumentKind { picture, text, unknown };

// A picture or PDF by its first bytes (as `pinprint print` tells them), else text when the
// bytes hold no NUL, else unknown.
DocumentKind documentKind(std::span<const std::uint8_t> head);

}  // namespace app
