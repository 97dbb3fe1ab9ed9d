// The document formats the printers take besides PWG and Apple raster, which PAPPL streams
// to the raster callbacks: each of them is printed by a worker from the spooled file. PNG,
// JPEG and PDF go through the print job of `pinprint print`, text through the text job,
// and a document sent as application/octet-stream is told by its first bytes, as `pinprint
// print` tells its inputs, or else refused with one line.
#pragma once

#include <pappl/pappl.h>

#include <cstdint>
#include <span>

namespace app {

// The printers' own format in PAPPL's driver data. PAPPL falls back to it for a document
// whose format it cannot tell, and compares it as a string, so it may never be null; the
// filter registered for it decides from the document's bytes.
constexpr const char* kDriverFormat = "application/octet-stream";

// Bytes of a document's start that tell its kind.
constexpr std::size_t kKindBytes = 4096;

enum class DocumentKind { picture, text, unknown };

// A picture or PDF by its first bytes (as `pinprint print` tells them), else text when the
// bytes hold no NUL, else unknown.
DocumentKind documentKind(std::span<const std::uint8_t> head);

// Registers the filters of text/plain, image/png, image/jpeg, application/pdf and
// application/octet-stream with the system.
void addDocumentFilters(pappl_system_t* system);

}  // namespace app
