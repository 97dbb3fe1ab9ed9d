// Which character a byte prints: the international sets of ESC R, the character tables of
// ESC t (italic or code page 437 in the upper half), and where the proportional width table
// keeps each character's width.
#pragma once

#include <cstdint>
#include <optional>

namespace preview {

struct PrintedCharacter {
    char32_t code;   // Unicode
    bool italic;     // an italic-table character: the italic form of `code`
    int widthIndex;  // its entry in a proportional width table, -1 for none
};

// The character `byte` prints with national set `nationalSet` and character table `table`
// (0 italic, any other code page 437). Nothing for bytes that print nothing (DEL, and the
// control codes, which the caller handles before).
std::optional<PrintedCharacter> characterOf(std::uint8_t byte, int nationalSet, int table);

}  // namespace preview
