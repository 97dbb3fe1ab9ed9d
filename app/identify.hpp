// Identify-Printer: a dot-matrix printer sounds its bell on BEL, which every ESC/P printer
// takes between jobs.
#pragma once

#include <pappl/pappl.h>

namespace app {

void identifyPrinter(pappl_printer_t* printer, pappl_identify_actions_t actions,
                     const char* message);

}  // namespace app
