/*
 * Derives paths from the link to the running executable, so the current folder and PATH play no
 * part.
 */
#include "host/runtime/program_paths.hpp"

#include <system_error>

namespace host {

namespace fs = std::filesystem;

std::optional<fs::path> programFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return program.parent_path();
}

std::string besideProgram(const std::string& name) {
    const auto folder = programFolder();
    if (!folder) return name;
    const fs::path beside = *folder / name;
    const fs::path installed = *folder / "../lib/pinprint" / name;
    std::error_code error;
    // The error_code overloads make a failed check count as absent instead of throwing.
    if (!fs::exists(beside, error) && fs::exists(installed, error)) return installed.string();
    return beside.string();
}

std::optional<fs::path> programPrefix() {
    const auto folder = programFolder();
    if (!folder) return std::nullopt;
    fs::path prefix = folder->parent_path();
    // /usr/bin gives /usr at once; /usr/lib/pinprint gives /usr/lib first and needs this second
    // step.
    if (folder->filename() == "pinprint") prefix = prefix.parent_path();
    return prefix;
}

}  // namespace host
