// pinprint module: load the driver module from its shared library and list what it installed.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "host/runtime/host.hpp"
#include "host/runtime/module_loader.hpp"
#include "host/runtime/one_line.hpp"
#include "interface/host_interface.hpp"

namespace cli {

namespace {

struct ModuleOptions {
    std::string path;
};

int runModule(const ModuleOptions& options) {
    // The host outlives the module loaded into it, because locals are destroyed in reverse order.
    host::Host host;
    std::string error;
    const std::string path = options.path.empty() ? host::defaultModulePath() : options.path;
    host::LoadedModule module = host::LoadedModule::fromLibrary(host, path, &error);
    if (!module) {
        reportError(error);
        return kExitBadInput;
    }
    // Printing starts only once the module has loaded, so a failed load writes nothing to standard
    // output here.
    std::printf("module %s\n", host::oneLine(path).c_str());
    std::printf("driverInit at %04x:%04x returned %u\n",
                platform::segmentOf(module.driverInitAddress()),
                platform::offsetOf(module.driverInitAddress()), module.initResult());
    for (const std::size_t slot : hostif::kInstalledSlots) {
        // A slot holds one 32-bit value, shown as segment and offset. For a variable slot it is
        // the place of data, not of a routine, so no entry name is looked up. The temporary string
        // behind c_str lives until printf returns.
        const std::uint32_t value = host.driverSlot(slot);
        std::printf("slot %2zu  %04x:%04x  %s\n", slot, platform::segmentOf(value),
                    platform::offsetOf(value),
                    hostif::isVariableSlot(slot) ? "(module variable)"
                                                 : host.space().entryName(value).c_str());
    }
    return kExitDone;
}

}  // namespace

void addModuleCommand(CLI::App& app, std::function<int()>& selected) {
    auto options = std::make_shared<ModuleOptions>();
    CLI::App* command =
        app.add_subcommand("module", "Load the driver module and list the operations it installed");
    // The file check applies only to a path that was given; the default path is left to the
    // loader, whose error runModule reports.
    command->add_option("--path", options->path, "The module's shared library")
        ->check(CLI::ExistingFile);
    // Copying the shared pointer keeps the options alive after this function returns and until the
    // stored job has run.
    command->callback(
        [options, &selected] { selected = [options] { return runModule(*options); }; });
}

}  // namespace cli
