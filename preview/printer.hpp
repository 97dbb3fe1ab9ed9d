// The printer a stream drives: its state, the paper, the text it draws, and the table of
// ESC commands it understands. Each group of commands lives in a file of its own and adds
// its handlers to the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "preview/byte_reader.hpp"
#include "preview/diagnostics.hpp"
#include "preview/page_sequence.hpp"
#include "preview/printer_state.hpp"

namespace preview {

class TextPrinter;

struct Printer {
    Printer(const RenderOptions& renderOptions, PageSequence& pageSequence,
            Diagnostics& diagnostics, TextPrinter& textPrinter);

    const RenderOptions& options;
    Family family;
    PrinterState state;
    PageSequence& pages;
    Diagnostics& diagnostics;
    TextPrinter& text;
    std::uint8_t command = 0;  // the command byte of the ESC command being run

    // The parameters of a command that began at `offset`: all `count` bytes, or nothing when
    // the stream ends first (which stops rendering with a warning naming `command`).
    std::optional<std::span<const std::uint8_t>> parameters(ByteReader& in, std::size_t count,
                                                            std::size_t offset,
                                                            const std::string& command);

    // The picture column of a position across the paper.
    std::int64_t columnOf(Units x) const { return dotAt(x, options.grid.horizontalDpi); }

    // Makes room on the page for dots up to `column` and `row` (page rows), clipping both to
    // the picture's limits; false when the page grows past what a picture may hold. Dots at
    // negative rows or past kMaxPictureWidth are dropped with a warning by the callers, who
    // ask `keepsDot` first.
    bool reach(std::int64_t column, std::int64_t row, std::size_t offset);
    bool keepsDot(std::int64_t column, std::int64_t row, std::size_t offset);
    // Sets one dot, kept and reached before, in the selected colour.
    void setDot(std::int64_t column, std::int64_t row) {
        pages.canvas().set(state.colour, static_cast<std::uint32_t>(column),
                           static_cast<std::uint32_t>(row));
    }

    // Horizontal moves that keep the head within the paper: the printer ignores a move to
    // the left of the left margin.
    void moveHeadTo(Units x);
};

// Handles one ESC command whose command byte has been read; the reader stands at its
// parameters. Returns false to stop rendering (the diagnostics say why).
using EscapeHandler = bool (*)(Printer& printer, ByteReader& in, std::size_t offset);
using EscapeTable = std::array<EscapeHandler, 256>;

void addMovementCommands(EscapeTable& table);
void addPaperCommands(EscapeTable& table);
void addBitImageCommands(EscapeTable& table);
void addRasterCommands(EscapeTable& table);
void addExtendedCommands(EscapeTable& table);
void addCharacterCommands(EscapeTable& table);
void addSetupCommands(EscapeTable& table);

// CR, HT and BS; false when `code` is none of them.
bool runHorizontalControl(Printer& printer, std::uint8_t code);
// LF, VT and FF move the paper.
constexpr bool isPaperControl(std::uint8_t code) {
    return code == 0x0A || code == 0x0B || code == 0x0C;
}
// Runs one of them; false to stop rendering.
bool runPaperControl(Printer& printer, std::uint8_t code, std::size_t offset);
// Control codes that change the characters (SO, SI, DC2, DC4).
void runCharacterControl(Printer& printer, std::uint8_t code);

}  // namespace preview
