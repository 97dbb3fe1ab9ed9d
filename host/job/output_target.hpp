// Where a job's printer stream goes. An output file that is a regular file, or not there
// yet, is written to a temporary beside it and renamed into place only when the job
// succeeds, so that a failed job never destroys an existing file, and a replaced file keeps
// its permission bits; a symlink is followed to what it names; a FIFO, a character device
// or a socket is written straight through, as a printer device is. Standard output is
// written as it is.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/runtime/sink.hpp"

namespace host {

struct OutputError {
    std::string message;              // one line naming the path
    bool printerUnreachable = false;  // a device or FIFO that could not be opened
};

class OutputTarget {
  public:
    // An output file; "-" is standard output. Returns nothing and sets `error` when the
    // path names a folder or a block device, or cannot be opened or created.
    static std::unique_ptr<OutputTarget> openFile(const std::string& path, OutputError* error);
    // Whether openFile would refuse the path for what it is (a folder, a block device), so
    // that a job can refuse it before it starts; true with `error` set if so.
    static bool refusesFile(const std::string& path, OutputError* error);
    // A printer device (or anything else that can be opened for writing), written without
    // blocking; a regular file is emptied first.
    static std::unique_ptr<OutputTarget> openDevice(const std::string& path, OutputError* error);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    FdSink& sink() { return *sink_; }
    // Puts the finished stream in place; false with `error` when that fails.
    bool commit(std::string* error);

  private:
    OutputTarget() = default;
    // `shown` is the path as the user gave it, for messages.
    static std::unique_ptr<OutputTarget> openTemporary(const std::string& finalPath,
                                                       const std::string& shown,
                                                       std::optional<mode_t> replacedMode,
                                                       OutputError* error);
    static std::unique_ptr<OutputTarget> openWriteThrough(const std::string& path,
                                                          const std::string& shown,
                                                          const char* what, bool isSocket,
                                                          OutputError* error);

    int fd_ = -1;
    bool ownsFd_ = false;
    std::string finalPath_;  // where the temporary goes when the job is done
    std::string shownPath_;
    std::string temporaryPath_;  // empty when writing straight through
    std::unique_ptr<FdSink> sink_;
};

}  // namespace host
