/*
 * Turns the words a parse left over into one message about the first that looks like an option.
 * The command the user chose supplies the message's prefix and the names to compare with. A long
 * option that another command takes is answered with that command's name; otherwise the nearest
 * long name is suggested, if there is one, with a pointer to the help.
 */
#include "cli/unknown_option.hpp"

#include <algorithm>
#include <vector>

#include "host/runtime/nearest_name.hpp"

namespace cli {

namespace {

// The command the user chose: the last of the subcommands parsed, "draw" or "profiles show".
const CLI::App* chosenCommand(const CLI::App& root, std::string* path) {
    const CLI::App* command = &root;
    // Without a filter CLI11 lists only the subcommands parsed, so the walk follows what was
    // typed: "profiles show" takes two steps.
    while (!command->get_subcommands().empty()) {
        command = command->get_subcommands().front();
        *path += (path->empty() ? "" : " ") + command->get_name();
    }
    return command;
}

// CLI11 stores long names without their dashes; they are put back to match the words as typed.
std::vector<std::string> longNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
    return names;
}

// The commands other than `chosen` that take `option`, such as "draw".
std::string commandsTaking(const CLI::App& root, const CLI::App* chosen,
                           const std::string& option) {
    std::string names;
    // The filter that accepts everything makes CLI11 list the commands that were not parsed too.
    // Only direct subcommands of the root are searched.
    for (const CLI::App* command : root.get_subcommands([](const CLI::App*) { return true; })) {
        const std::vector<std::string> options = longNames(*command);
        if (command == chosen || std::find(options.begin(), options.end(), option) == options.end())
            continue;
        names += (names.empty() ? "" : " and ") + command->get_name();
    }
    return names;
}

}  // namespace

std::optional<std::string> unknownOptionMessage(const CLI::App& root) {
    const std::vector<std::string> extras = root.remaining(true);
    // A lone "-" means standard input and "--" ends the options, so neither counts as one.
    const auto option = std::find_if(extras.begin(), extras.end(), [](const std::string& word) {
        return word.size() > 1 && word[0] == '-' && word != "--";
    });
    if (option == extras.end()) return std::nullopt;
    // "--dpi=300" becomes "--dpi"; with no "=" the whole word is kept.
    const std::string unknown = option->substr(0, option->find('='));  // --name=value

    std::string path;
    const CLI::App* command = chosenCommand(root, &path);
    const std::string where = path.empty() ? "" : path + ": ";
    const std::string help = " (see pinprint " + (path.empty() ? "" : path + " ") + "--help)";
    std::string message = where + "unknown option " + unknown;

    const bool isLong = unknown.starts_with("--");
    if (isLong && command != &root) {
        const std::string others = commandsTaking(root, command, unknown);
        if (!others.empty()) {
            // The names are joined with " and ", so finding it means at least two and a plural
            // verb.
            const bool several = others.find(" and ") != std::string::npos;
            return message + "; " + others + (several ? " take" : " takes") + " it, " + path +
                   " does not";
        }
    }
    // Only long names are collected for comparison, so a short option gets the help pointer alone.
    if (!isLong) return message + help;
    if (const auto nearest = host::nearestName(unknown, longNames(*command))) {
        message += "; did you mean " + *nearest + "?";
    }
    return message + help;
}

}  // namespace cli
