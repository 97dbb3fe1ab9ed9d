/*
 * Rewrites the argument list in one pass, keeping its order. The pass remembers the sub-command
 * and whether a printer name was seen, since a bare word's meaning depends on both. For example,
 * `add desk --profile p` becomes `add -d desk -m p`.
 */
#include "app/command_line.hpp"

#include <set>

namespace app {

std::vector<std::string> translateArguments(const std::vector<std::string>& arguments) {
    // PAPPL's options that take a value: their value is never the printer's name.
    static const std::set<std::string> kWithValue = {"-d", "-h", "-j", "-m", "-n",
                                                     "-o", "-t", "-u", "-v"};
    std::vector<std::string> out;
    std::string subcommand;
    bool named = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasNext = i + 1 < arguments.size();
        // As the last argument, with no value after it, the option matches no branch here and is
        // passed on as it stands.
        if (argument == "--profile" && hasNext) {
            out.insert(out.end(), {"-m", arguments[++i]});
        } else if (argument.rfind("--profile=", 0) == 0) {
            out.insert(out.end(), {"-m", argument.substr(10)});
        } else if (argument == "--device-uri" && hasNext) {
            out.insert(out.end(), {"-v", arguments[++i]});
        } else if (argument.rfind("--device-uri=", 0) == 0) {
            out.insert(out.end(), {"-v", argument.substr(13)});
        } else if (kWithValue.count(argument) && hasNext) {
            if (argument == "-d") named = true;
            // Index 0 is the program's own name, which must not count as the sub-command.
            out.insert(out.end(), {argument, arguments[++i]});
        } else if (subcommand.empty() && i > 0 && argument[0] != '-') {
            subcommand = argument;
            out.push_back(argument);
        } else if (subcommand == "add" && !named && !argument.empty() && argument[0] != '-') {
            named = true;
            out.insert(out.end(), {"-d", argument});
        } else {
            out.push_back(argument);
        }
    }
    return out;
}

}  // namespace app
