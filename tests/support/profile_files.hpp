// Profile files written for a test into a folder of its own, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace profile_test {

// A valid 24-pin profile with every required field, one field a line.
extern const char* const kValidProfile;

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes `text` to `name` inside the folder and returns its path.
    std::string write(const std::string& name, const std::string& text) const;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// `text` with the first line whose key (the text before its '=') is `key` replaced by
// `line`, or removed when `line` is empty; with `section`, the first such line after the line
// `section`.
std::string replaceLine(const std::string& text, const std::string& key, const std::string& line,
                        const std::string& section = "");

}  // namespace profile_test
