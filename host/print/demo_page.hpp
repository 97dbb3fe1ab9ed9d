// The bundled test page of `pinprint demo`, made as a one-page PDF in memory and printed
// through the PDF path like any document: a sentence of text, the profile's name, fine
// lines, a grey ramp, a photo-like shaded sphere and, on a colour profile, a colour wheel.
// Its width is the profile's printable width, so it prints at its own size.
#pragma once

#include <string>

#include "host/profile/profile.hpp"

namespace host {

std::string demoPagePdf(const Profile& profile);

}  // namespace host
