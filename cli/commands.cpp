/*
 * Registers the subcommands on the parser with one shared callback, which run() calls after
 * parsing.
 */
#include "cli/commands.hpp"

namespace cli {

Commands::Commands(CLI::App& app) {
    addModuleCommand(app, selected_);
    addDrawCommand(app, selected_);
    addProfilesCommand(app, selected_);
    addMeasureCommand(app, selected_);
    addTextCommand(app, selected_);
    addPreviewCommand(app, selected_);
    addPrintCommand(app, selected_);
    addDemoCommand(app, selected_);
}

int Commands::run() {
    // Calling an empty std::function would throw.
    return selected_ ? selected_() : kExitDone;
}

}  // namespace cli
