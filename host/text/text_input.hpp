// The text a text job prints, read whole before the job starts, by every front end alike.
#pragma once

#include <string>

namespace host {

// Reads the text of `name`: the file at that path ("-" is standard input), or, when `fd` is
// not -1, that open descriptor from where it stands (`name` then names it in messages). At
// most kMaxWholeFileBytes (64 MiB): a larger input, or an endless one such as a device, is
// refused before it fills memory. False with one line in `error`, "NAME: cannot read the
// text: REASON".
bool readTextInput(const std::string& name, int fd, std::string* text, std::string* error);

}  // namespace host
