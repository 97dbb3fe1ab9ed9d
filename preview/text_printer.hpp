// Printable characters: each advances the head by its width (the pitch, or its proportional
// width) and is drawn in the selected face and colour, underlined when ESC - asks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "preview/glyph_renderer.hpp"
#include "preview/preview.hpp"

namespace preview {

struct Printer;
class Diagnostics;

class TextPrinter {
  public:
    explicit TextPrinter(const RenderOptions& options);

    // Prints `byte` at the head as a character of the current table and set; false to stop.
    bool print(Printer& printer, std::uint8_t byte, std::size_t offset);

  private:
    bool draw(Printer& printer, const GlyphStyle& style, char32_t code, std::int64_t advance,
              std::size_t offset);
    bool underline(Printer& printer, std::int64_t advance, std::size_t offset);
    int proportionalWidth(char32_t code, int widthIndex);
    // How far below the head's top pin the baseline lies, in 1/21600 inch.
    std::int64_t baselineDrop(const Printer& printer);

    const RenderOptions& options_;
    GlyphRenderer glyphs_;
};

}  // namespace preview
