/*
 * Loads a width table file into memory and checks that it reaches far enough for the position a
 * profile gives. Reading limits only the file's size; the position is judged separately, and
 * readProfileWidthTable does both in turn. `error` must not be null and is written only on
 * failure.
 */
#include "host/profile/width_table.hpp"

#include "host/runtime/memory_manager.hpp"
#include "host/runtime/whole_file.hpp"

namespace host {

bool readWidthTableFile(const std::string& path, std::vector<std::uint8_t>* bytes,
                        std::string* error) {
    std::string contents;
    std::string reason;
    if (!readWholeFile(path, &contents, &reason)) {
        *error = path + ": cannot read the width table: " + reason;
        return false;
    }
    // The bytes are stored before their size is judged, so after a failure `bytes` may hold a
    // refused file; go by the result.
    bytes->assign(contents.begin(), contents.end());
    // Every width the driver would look up in an empty block is 0: surely not a table.
    if (bytes->empty()) {
        *error = path + ": the width table is empty";
        return false;
    }
    if (bytes->size() > kMaxBlockBytes) {
        *error = path + ": " + std::to_string(bytes->size()) +
                 " bytes, more than the 65535 a printer data block holds";
        return false;
    }
    return true;
}

bool widthTableHolds(const std::string& path, std::uint16_t position,
                     const std::vector<std::uint8_t>& bytes, std::string* error) {
    // At position 100 the file needs 100 + kWidthTableEntries bytes, and exactly that many is
    // enough.
    const std::size_t needed = std::size_t{position} + kWidthTableEntries;
    if (bytes.size() < needed) {
        *error = path + ": " + std::to_string(bytes.size()) + " bytes; a width table at " +
                 "table_position " + std::to_string(position) + " needs " + std::to_string(needed);
        return false;
    }
    return true;
}

bool readProfileWidthTable(const std::string& path, std::uint16_t position,
                           std::vector<std::uint8_t>* bytes, std::string* error) {
    // The position is checked only after a successful read, so a read error is not overwritten.
    return readWidthTableFile(path, bytes, error) && widthTableHolds(path, position, *bytes, error);
}

}  // namespace host
