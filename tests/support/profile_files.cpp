/*
 * Supplies a valid profile, a way to change one line of it, and a temporary folder to put the
 * result in. A test typically passes kValidProfile through replaceLine, writes the text with
 * ScratchFolder::write and loads the returned path. That path is good only while the ScratchFolder
 * lives.
 */
#include "tests/support/profile_files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace profile_test {

const char* const kValidProfile = R"(name = "Test 24-pin"
resolution = [180, 180]
width = 1440
height = 1980
colour = false
trailer_byte = 0x100
planes = 1
pins = 24
column_buffer = 0
advance = "0D 1B 4A 18"
[variant.0]
pass_header = "1B 2A 27 00 00"
setup = "1B 55 01"
[variant.1]
pass_header = "1B 2A 28 00 00"
setup = "1B 55 01"
)";

ScratchFolder::ScratchFolder() {
    // mkdtemp overwrites the six X's in place, so `pattern` holds the real folder name afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pinprint-profile-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no scratch folder";
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code reports failure there rather than by throwing out of a
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string ScratchFolder::write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = path_ / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

std::string replaceLine(const std::string& text, const std::string& key, const std::string& line,
                        const std::string& section) {
    std::istringstream in(text);
    std::string result;
    std::string current;
    bool inSection = section.empty();
    bool replaced = false;
    while (std::getline(in, current)) {
        // "width = 1440" gives "width". A line without '=' is kept whole, and a blank one becomes
        // empty.
        std::string head = current.substr(0, current.find('='));
        head.erase(head.find_last_not_of(' ') + 1);
        // Stays true through later sections: with "[variant.1]", the key "setup" skips the line
        // under [variant.0] and matches the next.
        if (current == section) inSection = true;
        if (inSection && !replaced && head == key) {
            replaced = true;
            if (!line.empty()) result += line + "\n";
            continue;
        }
        result += current + "\n";
    }
    if (!replaced) ADD_FAILURE() << "no line for " << key;
    return result;
}

}  // namespace profile_test
