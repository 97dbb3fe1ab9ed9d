// The pinprint subcommands: each turns its arguments into options and calls the host.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace cli {

constexpr int kExitDone = 0;
constexpr int kExitBadInput = 2;
constexpr int kExitPrinterGaveUp = 3;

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
