// PAPPL's raster callbacks (start job, start page, write line, end page, end job): each
// raster job is handed to a worker process of its own, which draws it with the module and
// whose stream goes to the printer's device.
#pragma once

#include <pappl/pappl.h>

namespace app {

void installRasterCallbacks(pappl_pr_driver_data_t* data);

}  // namespace app
