// Reading a whole input file (a stream, a profile, a width table) with the system's reason
// when it cannot be read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace preview {

// Reads `path` ("-" is standard input), at most `limit` bytes. On failure returns false with
// `reason` such as "No such file or directory" or "is a folder".
bool readFileBytes(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>* bytes,
                   std::string* reason);

}  // namespace preview
