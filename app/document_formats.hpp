// The document formats the printers take besides PWG and Apple raster, which PAPPL streams
// to the raster callbacks: each of them is printed by a worker from the spooled file. PNG,
// JPEG and PDF go through the print job of `pinprint print`, text through the text job,
// and a document sent as application/octet-stream is told by its first bytes, as `pinprint
// print` tells its inputs, or else refused with one line.
#pragma once

#include <pappl/pappl.h>

namespace app {

// The printers' own format in PAPPL's driver data. PAPPL falls back to it for a document
// whose format it cannot tell, and compares it as a string, so it may never be null; the
// filter registered for it decides from the document's bytes.
constexpr const char* kDriverFormat = "application/octet-stream";

// Registers the filters of text/plain, image/png, image/jpeg, application/pdf and
// application/octet-stream with the system.
void addDocumentFilters(pappl_system_t* system);

// Gives a job whose document is of a format no filter prints (PostScript, which PAPPL tells
// from the first bytes of an application/octet-stream document, or PCL) the one line that
// the other refused documents get, before PAPPL aborts it with a line in its log only.
void explainUnprintableFormat(pappl_job_t* job);

}  // namespace app
