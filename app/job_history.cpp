#include "app/job_history.hpp"

#include <chrono>
#include <map>
#include <mutex>

namespace app {

namespace {

std::mutex gLock;
std::map<const pappl_printer_t*, std::chrono::steady_clock::time_point> gLastTrim;

bool trimDue(const pappl_printer_t* printer) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard hold(gLock);
    auto [last, first] = gLastTrim.try_emplace(printer, now);
    if (first) return true;
    if (now - last->second < std::chrono::seconds(kHistoryTrimSeconds)) return false;
    last->second = now;
    return true;
}

}  // namespace

void trimJobHistory(pappl_printer_t* printer) {
    if (!printer || !trimDue(printer)) return;
    // A printer that preserves documents of its own (none of ours does) is cleaned by PAPPL.
    if (papplPrinterGetMaxPreservedJobs(printer) > 0) return;
    // The finished jobs' documents are gone already (PAPPL removes them as each job ends
    // while it preserves none), so preserving one for the cleaning keeps nothing.
    papplPrinterSetMaxPreservedJobs(printer, 1);
    papplSystemCleanJobs(papplPrinterGetSystem(printer));
    papplPrinterSetMaxPreservedJobs(printer, 0);
}

}  // namespace app
