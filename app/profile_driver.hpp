// Each bundled profile is one PAPPL driver: its resolution, the paper a dot-matrix printer
// takes (continuous fanfold and labels among it), its colour modes and raster types.
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <vector>

#include "host/profile/profile.hpp"

namespace app {

// Left and right margin of every medium, in hundredths of millimetres (1/4 in): the
// printable width starts this far in from the paper's left edge.
constexpr int kSideMargin = 635;

// The drivers, one per bundled profile; the strings live as long as the program.
std::vector<pappl_pr_driver_t> profileDrivers();

// Fills PAPPL's driver data from a profile; false when the profile's medium list is empty.
bool describeProfile(const host::Profile& profile, pappl_pr_driver_data_t* data);

// The PAPPL driver callback: loads the profile the driver is named after and sets the
// raster and text callbacks.
bool driverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri,
                    const char* deviceId, pappl_pr_driver_data_t* data, ipp_t** attributes,
                    void* context);

}  // namespace app
