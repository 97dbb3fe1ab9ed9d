/*
 * Gathers the messages about a stream. Warnings pile up in the order they come, while stopAt and
 * the fail methods also put the object in a stopped state that has no way back. A failure can
 * still follow an early end, but not the reverse.
 */
#include "preview/diagnostics.hpp"

#include <cstdio>

namespace preview {

std::string atByte(std::size_t offset) {
    return "byte " + std::to_string(offset) + ": ";
}

namespace {

std::string describeByte(unsigned char byte) {
    // A space would be invisible in a message, so it is written as 0x20.
    if (byte > 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    return hex;
}

}  // namespace

std::string describeCommand(unsigned char command) {
    return "ESC " + describeByte(command);
}

std::string describeExtended(unsigned char command) {
    return "ESC ( " + describeByte(command);
}

void Diagnostics::warnOnce(const std::string& kind, std::size_t offset,
                           const std::string& message) {
    if (!kinds_.insert(kind).second) return;
    warnings_.push_back(atByte(offset) + message);
}

void Diagnostics::endedInside(std::size_t offset, const std::string& command) {
    stopAt(offset, "the stream ends inside " + command);
}

void Diagnostics::stopAt(std::size_t offset, const std::string& reason) {
    if (stopped()) return;
    ended_ = true;
    warnings_.push_back(atByte(offset) + reason + "; the picture shows what came before it");
}

void Diagnostics::fail(std::size_t offset, const std::string& message) {
    failWith(atByte(offset) + message);
}

void Diagnostics::failWith(const std::string& line) {
    // failed() tests for a non-empty error_, so `line` must not be empty.
    if (error_.empty()) error_ = line;
}

}  // namespace preview
