// `modify -o printer-location=...`: PAPPL 1.3.1's modify sends a printer's job defaults
// only, and its Set-Printer-Attributes answers "Printer attributes set." to a printer's
// description (location, organization, organizational unit, geo-location) while it keeps
// the old values. Such a modify is refused here with one line naming the option, before
// anything is sent, instead of reporting success.
#pragma once

#include <string>
#include <vector>

namespace app {

// False, with one line on standard error, when `arguments` are a `modify` that sets a
// printer's description.
bool modifyIsHonoured(const std::vector<std::string>& arguments);

}  // namespace app
