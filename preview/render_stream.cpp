// The interpreter's loop: every byte of the stream is a printable character, a control code
// or the start of an ESC command, read until the stream ends or a fault stops it.
#include "preview/page_sequence.hpp"
#include "preview/printer.hpp"
#include "preview/text_printer.hpp"

namespace preview {

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kFirstUpperControl = 0x80;
constexpr std::uint8_t kLastUpperControl = 0x9F;

// Built once, on the first call, and shared by later renders. The table starts out with null
// handlers, which is how runEscape recognises a command that no group registered. If two groups
// set the same byte, the later call wins.
const EscapeTable& escapeTable() {
    static const EscapeTable table = [] {
        EscapeTable commands{};
        addSetupCommands(commands);
        addCharacterCommands(commands);
        addMovementCommands(commands);
        addPaperCommands(commands);
        addBitImageCommands(commands);
        addRasterCommands(commands);
        addExtendedCommands(commands);
        return commands;
    }();
    return table;
}

// As with the other run functions, false ends the loop in renderStream and true goes on with the
// next byte.
bool runEscape(Printer& printer, ByteReader& in, std::size_t offset) {
    const auto command = in.next();
    if (!command) {
        printer.diagnostics.endedInside(offset, "ESC");
        return false;
    }
    const EscapeHandler handler = escapeTable()[*command];
    if (handler == nullptr) {
        printer.diagnostics.warnOnce(
            describeCommand(*command), offset,
            "unknown command " + describeCommand(*command) + " skipped (and any later one)");
        // Only ESC and the command byte are consumed. The length of an unknown command's
        // parameters cannot be known, so bytes after it are read as ordinary stream data.
        return true;
    }
    // Set before the call because one handler may serve several commands and needs this byte to
    // name the right one in its messages.
    printer.command = *command;
    return handler(printer, in, offset);
}

bool runControl(Printer& printer, std::uint8_t code, std::size_t offset) {
    // Each group is tried in turn; a code that neither the horizontal nor the paper group takes
    // goes to the character controls.
    if (runHorizontalControl(printer, code)) return true;
    if (isPaperControl(code)) return runPaperControl(printer, code, offset);
    runCharacterControl(printer, code);
    return true;
}

bool runByte(Printer& printer, ByteReader& in) {
    // Taken before the byte is read, so that messages point at the start of a command.
    const std::size_t offset = in.offset();
    // Dereferenced unchecked: the caller must have made sure that the stream is not at its end.
    const std::uint8_t byte = *in.next();
    if (byte == kEscape) return runEscape(printer, in, offset);
    if (byte < kFirstPrintable) return runControl(printer, byte, offset);
    // In the italic table the upper control codes act as the lower ones, unless ESC 6.
    if (byte >= kFirstUpperControl && byte <= kLastUpperControl &&
        printer.state.characterTable == kItalicTable && !printer.state.upperControlsPrint) {
        // 0x8D acts as 0x0D, but 0x9B, which would map to ESC, is dropped and starts no command.
        if (byte - kFirstUpperControl == kEscape) return true;
        return runControl(printer, static_cast<std::uint8_t>(byte - kFirstUpperControl), offset);
    }
    return printer.text.print(printer, byte, offset);
}

}  // namespace

RenderResult renderStream(std::span<const std::uint8_t> stream, const RenderOptions& options,
                          const PageSink& onPage) {
    Diagnostics diagnostics;
    PageSequence pages(options, onPage, diagnostics);
    TextPrinter text(options);
    Printer printer(options, pages, diagnostics, text);
    ByteReader in(stream);
    // The end is tested first, as runByte requires; an empty stream goes straight to finishing the
    // pages.
    while (!in.atEnd() && runByte(printer, in)) {
    }
    // After a failure the pages are not finished, but the result still reports the warnings and
    // the pages done so far.
    if (!diagnostics.failed()) pages.finish(in.offset());
    RenderResult result;
    result.error = diagnostics.error();
    result.warnings = diagnostics.warnings();
    result.pages = pages.pagesDone();
    return result;
}

Rendering renderAll(std::span<const std::uint8_t> stream, const RenderOptions& options) {
    Rendering rendering;
    // The page is only lent to the sink, so a copy is kept.
    const PageSink keep = [&rendering](const PagePicture& page, std::string*) {
        rendering.pages.push_back(page);
        return true;
    };
    // Assigns the base part only, so the pages collected during the call survive.
    static_cast<RenderResult&>(rendering) = renderStream(stream, options, keep);
    return rendering;
}

}  // namespace preview
