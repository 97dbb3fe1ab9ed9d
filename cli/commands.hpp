// The pinprint subcommands: each turns its arguments into options and calls the host.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

#include "host/job/exit_status.hpp"

namespace cli {

constexpr int kExitDone = host::kCommandExitStatuses.done;
constexpr int kExitBadInput = host::kCommandExitStatuses.badInput;
constexpr int kExitPrinterGaveUp = host::kCommandExitStatuses.gaveUp;

class Commands {
  public:
    explicit Commands(CLI::App& app);
    // Runs the subcommand that was parsed and returns the exit code.
    int run();

  private:
    std::function<int()> selected_;
};

// Each subcommand registers itself and, when chosen, sets the function to run.
void addModuleCommand(CLI::App& app, std::function<int()>& selected);
void addDrawCommand(CLI::App& app, std::function<int()>& selected);
void addProfilesCommand(CLI::App& app, std::function<int()>& selected);
void addMeasureCommand(CLI::App& app, std::function<int()>& selected);
void addTextCommand(CLI::App& app, std::function<int()>& selected);
void addPreviewCommand(CLI::App& app, std::function<int()>& selected);
void addPrintCommand(CLI::App& app, std::function<int()>& selected);
void addDemoCommand(CLI::App& app, std::function<int()>& selected);

}  // namespace cli
