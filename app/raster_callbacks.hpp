// PAPPL's raster callbacks (start job, start page, write line, end page, end job) and the
// text/plain filter: each job is handed to a worker process of its own, which draws it with
// the module and whose stream goes to the printer's device.
#pragma once

#include <pappl/pappl.h>

namespace app {

void installRasterCallbacks(pappl_pr_driver_data_t* data);

// Registers the text/plain filter with the system.
void addTextFilter(pappl_system_t* system);

}  // namespace app
