// Messages that quote input stay one readable line: the input may hold any byte.
#pragma once

#include <string>
#include <string_view>

namespace host {

// `text` with its control bytes written as escapes (\n, \r, \t, \x1B, \x00), so that a
// message quoting a file's text is one line, prints whole and moves no terminal's cursor.
std::string oneLine(std::string_view text);

}  // namespace host
