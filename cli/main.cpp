// pinprint: print images, vector pages and text on ESC/P dot-matrix printers.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "cli/unknown_option.hpp"
#include "host/job/stop_signal.hpp"
#include "host/runtime/message_line.hpp"

namespace {

// The main command takes no values, so its first argument that is not an option names the
// command. An unknown name is an error of its own, even with --help after it, so that a
// script cannot mistake a missing command for a working one.
bool unknownCommand(const CLI::App& app, int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.empty() || argument[0] == '-') continue;
        std::string names;
        for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
            if (command->get_name() == argument) return false;
            names += (names.empty() ? "" : ", ") + command->get_name();
        }
        cli::reportError("unknown command '" + argument + "'; the commands are " + names);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A job interrupted at the terminal, or terminated, ends its page cleanly (the printer
    // is not left mid-page) and leaves no temporary output behind.
    host::stopOnSigintOrSigterm();
    CLI::App app{"pinprint - ESC/P dot-matrix printer driver and tools"};
    app.set_version_flag("--version", std::string("pinprint ") + PINPRINT_VERSION);
    app.require_subcommand(0, 1);
    // Usage errors are one line, like every other error of the command.
    app.failure_message([](const CLI::App* root, const CLI::Error& error) {
        if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
            if (const auto message = cli::unknownOptionMessage(*root)) {
                return host::messageLine("pinprint", *message);
            }
        }
        return host::messageLine("pinprint", std::string(error.what()) + " (see --help)");
    });
    cli::Commands commands(app);
    if (unknownCommand(app, argc, argv)) return cli::kExitBadInput;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : cli::kExitBadInput;
    }
    if (app.get_subcommands().empty()) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    }
    return commands.run();
}
