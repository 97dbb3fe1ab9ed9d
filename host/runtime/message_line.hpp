// Every line a front end prints about its work (errors, warnings, CUPS's log lines) goes
// through one printer, so that a file name, a script's text or a peer's message that holds
// control bytes stays one line and moves no terminal's cursor.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace host {

// "PREFIX: MESSAGE" and a line break, MESSAGE's control bytes escaped (oneLine).
std::string messageLine(std::string_view prefix, std::string_view message);

// Writes messageLine whole, NULs included, to `stream` and flushes it.
void printMessageLine(std::FILE* stream, std::string_view prefix, std::string_view message);

}  // namespace host
