// What the previewer says about a stream: warnings about what it passed over (each kind
// once), where a stream ended early, and the one fault that stops it. Messages name the byte
// offset, counted from 0; the caller puts the file name in front.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace preview {

class Diagnostics {
  public:
    // A warning, kept only the first time its `kind` comes up.
    void warnOnce(const std::string& kind, std::size_t offset, const std::string& message);
    // The stream ends inside `command`, which began at `offset`: rendering stops there with a
    // warning, and the pages keep what came before.
    void endedInside(std::size_t offset, const std::string& command);
    // Rendering stops at `offset` for `reason`, with a warning; the pages keep what came
    // before.
    void stopAt(std::size_t offset, const std::string& reason);
    // A fault that refuses the stream. Only the first is kept: once failed, always failed.
    void fail(std::size_t offset, const std::string& message);
    // A fault that belongs to no byte (a page the caller could not take).
    void failWith(const std::string& line);

    bool failed() const { return !error_.empty(); }
    bool stopped() const { return failed() || ended_; }
    const std::string& error() const { return error_; }
    const std::vector<std::string>& warnings() const { return warnings_; }

  private:
    std::set<std::string> kinds_;
    std::vector<std::string> warnings_;
    std::string error_;
    bool ended_ = false;
};

// "byte 1234: " for messages.
std::string atByte(std::size_t offset);

// A command's name for messages: "ESC *", "ESC ( v", "ESC 0x8F".
std::string describeCommand(unsigned char command);
std::string describeExtended(unsigned char command);

}  // namespace preview
