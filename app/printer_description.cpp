/*
 * Looks through a `modify` command line for the description options and stops at the first one
 * found; other sub-commands pass untouched.
 */
#include "app/printer_description.hpp"

#include <cstdio>

#include "app/app_names.hpp"

namespace app {

bool modifyIsHonoured(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || arguments[1] != "modify") return true;
    static const char* const kDescription[] = {"printer-location", "printer-organization",
                                               "printer-organizational-unit",
                                               "printer-geo-location"};
    for (std::size_t i = 2; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "-o") continue;
        for (const char* name : kDescription) {
            // The "=" belongs to the match, so "printer-location=Hall" is caught and a longer
            // option name that merely begins alike is not. The loop bound keeps `i + 1` valid when
            // "-o" comes last.
            if (arguments[i + 1].rfind(std::string(name) + "=", 0) != 0) continue;
            std::fprintf(stderr,
                         "%s: modify: %s is not kept by PAPPL 1.3.1's modify; nothing was "
                         "changed\n",
                         kAppName, name);
            return false;
        }
    }
    return true;
}

}  // namespace app
