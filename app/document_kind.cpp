#include "app/document_kind.hpp"

#include <algorithm>

#include "host/image/image_format.hpp"

namespace app {

DocumentKind documentKind(std::span<const std::uint8_t> head) {
    if (image::sniffFormat(head) != image::ImageFormat::unknown) return DocumentKind::picture;
    // As version control tools tell text: binary data all but always holds a NUL early on,
    // and text never does; the text job takes every other byte (backspaces strike over).
    return std::find(head.begin(), head.end(), 0) == head.end() ? DocumentKind::text
                                                                : DocumentKind::unknown;
}

}  // namespace app
