// Files found from where the running program is: beside it in the build tree, or in the
// folders of the prefix an installed program lives in (bin/pinprint, or a CUPS filter
// installed as lib/pinprint/rastertopinprint).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// The folder of the running program (/proc/self/exe), or nothing when it cannot be read.
std::optional<std::filesystem::path> programFolder();

// `name` beside the running program, else in ../lib/pinprint/ where an installed bin/
// program has it; beside it when neither is there, and `name` alone when the program's
// folder is unknown.
std::string besideProgram(const std::string& name);

// The prefix the program is installed in: the folder above its bin/ or lib/pinprint/.
std::optional<std::filesystem::path> programPrefix();

}  // namespace host
