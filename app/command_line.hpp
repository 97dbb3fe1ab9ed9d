// pinprint-app's own spellings of PAPPL's sub-command options: `add NAME --profile P
// --device-uri URI` is PAPPL's `add -d NAME -m P -v URI`. Everything else passes unchanged.
#pragma once

#include <string>
#include <vector>

namespace app {

std::vector<std::string> translateArguments(const std::vector<std::string>& arguments);

}  // namespace app
