// file: devices, only where the administrator allows them: under the folder named with
// `-o file-device-folder=DIR` (none by default). A file device is a file in that folder or
// below it, or a folder there in which each job gets a file of its own. The device is
// opened component by component from the folder without following a symlink, and an
// existing file that belongs to another owner (neither the server's user nor the folder's
// owner) or has other names (hard links) is refused, so a device can never be aimed at a
// file elsewhere, however the folder's contents change after the printer was added.
#pragma once

#include <optional>
#include <string>

namespace app {

// Why `uri` (a file: URI) may not be a device, given the allowed folder (empty: none);
// nothing when it may. Looks only at the URI's path: absolute, plain (no ".", ".." or empty
// components), and the folder itself or below it.
std::optional<std::string> fileDeviceRefusal(const std::string& uri, const std::string& folder);

// Makes `folder` (absolute; empty for none) the only place of file devices, in place of
// PAPPL's own file: scheme. False with `error` set when the folder is not a folder.
bool installFileDevices(const std::string& folder, std::string* error);
// The folder installed, without a trailing slash; empty for none.
const std::string& allowedFileDeviceFolder();

}  // namespace app
