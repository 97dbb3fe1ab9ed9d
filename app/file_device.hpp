// file: devices, only where the administrator allows them: under the folder named with
// `-o file-device-folder=DIR` (none by default). A file device is a file in that folder or
// below it (made, empty and the server's alone, when a printer is added for a file that does
// not exist yet), or a folder there in which each job gets a file of its own. The URI's path
// must be plain (no ".", ".." or empty components), no component below the folder may be a
// symbolic link, and an existing file must be the server's own (or the folder owner's) with
// no other names (hard links). Because the folder may be changed by nobody but the server's
// user, what was checked when the printer was added stays true when its jobs open the device.
#pragma once

#include <optional>
#include <string>

namespace app {

// Why `uri` (a file: URI) may not be a device, from its path alone, given the allowed
// folder (empty: none); nothing when it may.
std::optional<std::string> fileDeviceRefusal(const std::string& uri, const std::string& folder);

// Makes `folder` (absolute; empty for none) the place of file devices. False with `error`
// set when it is not a folder or others than the server's user may change it or the
// folders above it.
bool setFileDeviceFolder(const std::string& folder, std::string* error);
// The folder set, without a trailing slash; empty for none.
const std::string& fileDeviceFolder();

// Why the device URI `uri` may not be a printer's device, looking at the files too; nothing
// when it may, and for every URI that is not a file: URI.
std::optional<std::string> deviceRefusal(const std::string& uri);

// Makes the file of a file device that deviceRefusal allows and that does not exist yet:
// empty, the server's alone (0600), so that PAPPL, which adds a file device only when it can
// write the file already, adds it. True when there was nothing to make (also for a URI that
// is not an allowed file device, or that names a folder with its trailing slash); false with
// `error` set when the file could not be made.
bool makeMissingFileDevice(const std::string& uri, std::string* error);

}  // namespace app
