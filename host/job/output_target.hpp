// Where a job's printer stream goes: a file (written to a temporary beside it and renamed
// into place only when the job succeeds, so a failed job never destroys an existing file),
// standard output, or a printer device.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/runtime/sink.hpp"

namespace host {

class OutputTarget {
  public:
    // A file ("-" is standard output), or a printer device. Returns nothing and sets `error`
    // when the target cannot be opened.
    static std::unique_ptr<OutputTarget> openFile(const std::string& path, std::string* error);
    static std::unique_ptr<OutputTarget> openDevice(const std::string& path, std::string* error);
    ~OutputTarget();

    Sink& sink() { return *sink_; }
    // Puts the finished stream in place; false with `error` when that fails.
    bool commit(std::string* error);

  private:
    OutputTarget() = default;

    int fd_ = -1;
    bool ownsFd_ = false;
    std::string finalPath_;
    std::string temporaryPath_;
    std::unique_ptr<FdSink> sink_;
};

}  // namespace host
