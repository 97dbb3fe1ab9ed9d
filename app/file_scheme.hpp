// The file: device scheme, ours in place of PAPPL 1.3.1's (which the library adds through
// its symbol table the first time it needs its schemes). PAPPL's opens a folder device whose
// folder is gone as a new regular file where the folder was, and writes on into a file that
// was removed while its job printed, so that the job reports "completed" with its output
// lost. Ours opens a folder device only as a folder (its jobs wait while the folder is
// gone), fails the writes into a removed file, and tells the job's end why its output is
// lost. A file device is otherwise what PAPPL's is: a folder gets a file for each job, named
// after the job ("?ext=EXT" names its extension, "prn" by default), a regular file is
// appended to, a character device written to; every descriptor is close-on-exec.
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <string>

namespace app {

// Why the output `device` was given is lost (the file it writes was removed while the job
// printed); nothing while the file is there, and for every device of another scheme.
std::optional<std::string> lostFileOutput(pappl_device_t* device);

// Notes that the file device `path` is a folder, so that once the folder is gone its jobs
// wait for it instead of making a file of that name.
void noteFolderDevice(const std::string& path);

}  // namespace app
