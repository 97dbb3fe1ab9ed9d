// Whole input files (texts, width tables, scripts, profiles), with the system's reason
// when they cannot be read.
#pragma once

#include <string>

namespace host {

// Reads all of `path` ("-" is standard input) into `bytes`. On failure returns false and
// sets `reason` to what the system said, such as "No such file or directory".
bool readWholeFile(const std::string& path, std::string* bytes, std::string* reason);

}  // namespace host
