/*
 * Reads through the whole-file helpers and puts the text's name before their reason.
 */
#include "host/text/text_input.hpp"

#include "host/runtime/whole_file.hpp"

namespace host {

bool readTextInput(const std::string& name, int fd, std::string* text, std::string* error) {
    std::string reason;
    // Any negative `fd` means reading by name.
    const bool read =
        fd >= 0 ? readWholeDescriptor(fd, text, &reason) : readWholeFile(name, text, &reason);
    if (!read) *error = name + ": cannot read the text: " + reason;
    return read;
}

}  // namespace host
