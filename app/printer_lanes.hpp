// One job at a time per printer, whatever PAPPL's threads do (app/printer_lanes.cpp), and
// the time a streamed document may go without data before its job ends.
#pragma once

#include <pappl/pappl.h>

namespace app {

// Seconds a client streaming a raster document may send nothing before its job ends.
constexpr double kDefaultDocumentTimeout = 60.0;

void setDocumentTimeout(double seconds);

}  // namespace app
