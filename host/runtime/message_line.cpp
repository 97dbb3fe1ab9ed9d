/*
 * Builds the whole line in memory and writes it with one call. Only the message is escaped; the
 * prefix goes out as it stands.
 */
#include "host/runtime/message_line.hpp"

#include "host/runtime/one_line.hpp"

namespace host {

std::string messageLine(std::string_view prefix, std::string_view message) {
    std::string line(prefix);
    line += ": ";
    line += oneLine(message);
    line += '\n';
    return line;
}

void printMessageLine(std::FILE* stream, std::string_view prefix, std::string_view message) {
    const std::string line = messageLine(prefix, message);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

}  // namespace host
