// pinprint: print images, vector pages and text on ESC/P dot-matrix printers.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "cli/commands.hpp"

int main(int argc, char** argv) {
    CLI::App app{"pinprint - ESC/P dot-matrix printer driver and tools"};
    app.set_version_flag("--version", std::string("pinprint ") + PINPRINT_VERSION);
    app.require_subcommand(0, 1);
    // Usage errors are one line, like every other error of the command.
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return std::string("pinprint: ") + error.what() + " (see --help)\n";
    });
    cli::Commands commands(app);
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
