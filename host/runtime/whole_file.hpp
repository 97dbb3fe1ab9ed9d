// Whole input files (texts, width tables, scripts, profiles), with the system's reason
// when they cannot be read.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The largest input file read whole: a draw script, a text, a profile or a width table.
// A larger one (or an endless one, such as a device) is refused before it fills memory.
constexpr std::uint64_t kMaxWholeFileBytes = std::uint64_t{64} << 20;

// Reads all of `path` ("-" is standard input) into `bytes`. On failure returns false and
// sets `reason` to what the system said, such as "No such file or directory", or that the
// file holds more than `maxBytes`.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* reason,
                   std::uint64_t maxBytes = kMaxWholeFileBytes);
// The same of an open descriptor, read from where it stands to its end; it stays open.
bool readWholeDescriptor(int fd, std::string* bytes, std::string* reason,
                         std::uint64_t maxBytes = kMaxWholeFileBytes);

}  // namespace host
