// An output file written to a temporary beside it and renamed into place only when the
// caller commits, so that a failure never destroys what the path named before. A path that
// names a device or a FIFO is written directly; a symbolic link is followed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace preview {

class StagedFile {
  public:
    static std::unique_ptr<StagedFile> create(const std::string& path, std::string* error);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Writes the file's whole contents and closes it (so that many staged files do not keep
    // many descriptors open).
    bool write(std::span<const std::uint8_t> bytes, std::string* error);
    // Puts the written file in place; a file not committed is removed when destroyed.
    bool commit(std::string* error);
    // Puts every file in place; when one cannot be, those already put in place are removed
    // again, so that none of them is left.
    static bool commitAll(const std::vector<StagedFile*>& files, std::string* error);

  private:
    StagedFile() = default;

    std::string path_;
    std::string temporary_;  // empty when written directly
    int fd_ = -1;
    bool replaced_ = false;  // renamed into place (not a device written directly)
};

}  // namespace preview
