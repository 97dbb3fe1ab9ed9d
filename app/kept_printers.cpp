#include "app/kept_printers.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/file_device.hpp"

namespace app {

namespace {

// A printer as the state file holds it: from its "<Printer ...>" line to "</Printer>".
struct SavedPrinter {
    std::string name;
    std::string deviceUri;
    std::vector<std::string> lines;
};

std::mutex gKeptLock;
std::vector<SavedPrinter> gKept;

// The name and device of a "<Printer id=... name=... did=... uri=... driver=...>" line.
void readPrinterLine(const std::string& line, SavedPrinter* printer) {
    std::string value = line.substr(line.find(' ') + 1);
    if (!value.empty() && value.back() == '>') value.pop_back();
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(value.c_str(), 0, &options);
    const char* name = cupsGetOption("name", count, options);
    const char* uri = cupsGetOption("uri", count, options);
    printer->name = name ? name : "";
    printer->deviceUri = uri ? uri : "";
    cupsFreeOptions(count, options);
}

bool startsPrinter(const std::string& line) {
    return line.rfind("<Printer ", 0) == 0;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines,
                std::ios::openmode mode) {
    std::ofstream out(path, mode);
    for (const std::string& line : lines) out << line << '\n';
    return static_cast<bool>(out.flush());
}

// The names of the printers in a state file.
std::vector<std::string> printerNames(const std::string& stateFile) {
    std::vector<std::string> names;
    std::ifstream in(stateFile);
    for (std::string line; std::getline(in, line);) {
        if (!startsPrinter(line)) continue;
        SavedPrinter printer;
        readPrinterLine(line, &printer);
        names.push_back(printer.name);
    }
    return names;
}

}  // namespace

void loadStateKeepingRefused(pappl_system_t* system, const std::string& stateFile) {
    std::ifstream in(stateFile);
    std::vector<std::string> served;
    std::vector<SavedPrinter> kept;
    std::optional<SavedPrinter> printer;
    for (std::string line; std::getline(in, line);) {
        if (!printer && startsPrinter(line)) {
            printer.emplace();
            readPrinterLine(line, &*printer);
        }
        if (!printer) {
            served.push_back(line);
            continue;
        }
        printer->lines.push_back(line);
        if (line != "</Printer>") continue;
        if (const auto refused = deviceRefusal(printer->deviceUri)) {
            papplLog(system, PAPPL_LOGLEVEL_ERROR,
                     "Printer '%s' is not served: %s. It stays in the state file with its "
                     "settings and jobs, and is served again by a start that allows its device.",
                     printer->name.c_str(), refused->c_str());
            kept.push_back(std::move(*printer));
        } else {
            served.insert(served.end(), printer->lines.begin(), printer->lines.end());
        }
        printer.reset();
    }
    // A printer cut short at the end of the file is PAPPL's to judge.
    if (printer) served.insert(served.end(), printer->lines.begin(), printer->lines.end());
    {
        std::lock_guard hold(gKeptLock);
        gKept = kept;
    }
    if (kept.empty()) {
        papplSystemLoadState(system, stateFile.c_str());
        return;
    }
    // PAPPL loads the served printers alone, from a copy in memory (the state file's folder
    // need not be the server's to write: systemd's unit lets it write the file alone); where
    // no copy can be made it loads the whole and drops the kept ones itself, which are
    // saved again all the same.
    const int copy = ::memfd_create("pinprint-app-state", MFD_CLOEXEC);
    const std::string copyPath = "/proc/self/fd/" + std::to_string(copy);
    const bool copied = copy >= 0 && writeLines(copyPath, served, std::ios::trunc);
    papplSystemLoadState(system, (copied ? copyPath : stateFile).c_str());
    if (copy >= 0) ::close(copy);
}

bool saveStateKeepingRefused(pappl_system_t* system, const std::string& stateFile) {
    std::lock_guard hold(gKeptLock);
    // Saved in place, as PAPPL saves, the kept printers then added at the end.
    if (!papplSystemSaveState(system, stateFile.c_str())) return false;
    if (gKept.empty()) return true;
    // The served printers as just saved, read back so that the file holds each name once.
    // PAPPL refuses a second printer of exactly a served one's name (one that differs in
    // case only is another printer).
    const std::vector<std::string> served = printerNames(stateFile);
    std::vector<std::string> lines;
    for (auto kept = gKept.begin(); kept != gKept.end();) {
        if (std::find(served.begin(), served.end(), kept->name) != served.end()) {
            papplLog(system, PAPPL_LOGLEVEL_WARN,
                     "The printer '%s' that was not served gives way to the new printer of "
                     "that name.",
                     kept->name.c_str());
            kept = gKept.erase(kept);
            continue;
        }
        lines.insert(lines.end(), kept->lines.begin(), kept->lines.end());
        ++kept;
    }
    if (!writeLines(stateFile, lines, std::ios::app)) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "Unable to save the state to '%s'.",
                 stateFile.c_str());
        return false;
    }
    return true;
}

}  // namespace app
