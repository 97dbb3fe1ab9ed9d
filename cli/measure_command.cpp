// pinprint measure: measure a run of printer text with the driver module, in fixed pitch or
// with a proportional width table, and show the run as the measurement left it.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "host/draw/script_numbers.hpp"
#include "host/runtime/driver_calls.hpp"
#include "host/runtime/host.hpp"
#include "host/runtime/module_loader.hpp"
#include "host/text/text_setup.hpp"
#include "interface/host_interface.hpp"

namespace cli {

namespace {

// Two exclusive modes share this struct: fixedWord serves fixed pitch, while table and fontWord
// serve the proportional one. The flag proportional is no option of its own but is set from
// --table once parsing ends.
struct MeasureOptions {
    std::string fixedWord;  // --fixed: font 0's word in fixed pitch
    std::string table;      // --table: the printer data block's bytes
    std::string fontWord;   // --font-word: font 0's word (T) with --table
    std::vector<std::string> run;
    bool proportional = false;
};

// A 16-bit word, decimal or 0x-hex, as in draw scripts.
std::optional<std::uint16_t> parseWord(const std::string& text) {
    // The limit passed in keeps the value within 16 bits, so the cast below loses nothing. The
    // reason for a refusal is dropped because the caller words its own message.
    std::uint32_t value = 0;
    std::string why;
    if (!host::parseScriptNumber(text, 0xFFFF, &value, &why)) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// The run's bytes from hex digits, spaces allowed between and within bytes.
bool parseRun(const std::string& text, std::vector<std::uint8_t>* bytes, std::string* error) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        // The cast matters: isxdigit is undefined for a negative char, which a byte above 0x7f can
        // be. Only the space is skipped, so a tab is refused here.
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            *error = std::string("run: '") + c + "' at character " + std::to_string(i + 1) +
                     " is not a hex digit";
            return false;
        }
        digits += c;
    }
    // Digits are paired after the spaces are gone, so "1 b4 0" is the two bytes 1b 40, while "1b
    // 4" has three digits and is refused.
    if (digits.size() % 2 != 0) {
        *error = "run: " + std::to_string(digits.size()) + " hex digits; a byte takes two";
        return false;
    }
    // runMeasure passes the length on as a 16-bit number, which a longer run would overflow.
    if (digits.size() / 2 > 0xFFFF) {
        *error = "run: " + std::to_string(digits.size() / 2) + " bytes; a run holds at most 65535";
        return false;
    }
    // The checks above leave an even count of hex digits, so each pair is complete and stoul has
    // no reason to throw.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes->push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return true;
}

std::string lowerHex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // Two digits and the terminating zero.
    char digits[3];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

int runMeasure(const MeasureOptions& options) {
    const bool proportional = options.proportional;
    const std::string wordFlag = proportional ? "--font-word" : "--fixed";
    const auto word = parseWord(proportional ? options.fontWord : options.fixedWord);
    if (!word) {
        reportError(wordFlag + ": '" + (proportional ? options.fontWord : options.fixedWord) +
                    "' is not a word from 0 to 65535 (decimal or 0x-hex)");
        return kExitBadInput;
    }
    std::string joined;
    // Arguments are joined with a space, so "1b" "40" reads like "1b 40", and the character
    // position in an error counts through the joined text.
    for (const std::string& part : options.run) joined += (joined.empty() ? "" : " ") + part;
    std::vector<std::uint8_t> run;
    std::string error;
    if (!parseRun(joined, &run, &error)) {
        reportError(error);
        return kExitBadInput;
    }
    std::vector<std::uint8_t> table;
    // In fixed pitch no table file is read and the vector stays empty.
    if (proportional && !host::readWidthTableFile(options.table, &table, &error)) {
        reportError(error);
        return kExitBadInput;
    }

    // Declared before the module that is loaded into it, so that the module is destroyed first.
    host::Host host;
    host::LoadedModule module =
        host::LoadedModule::fromLibrary(host, host::defaultModulePath(), &error);
    if (!module) {
        reportError(error);
        return kExitBadInput;
    }
    if (proportional) {
        // The table file is the whole printer data block: window 2 shows it from offset 0.
        const auto size = static_cast<std::uint16_t>(table.size());
        const platform::MemHandle block = host.allocMem(hostif::kAllocFlags, size, 0);
        // An empty table still gets its block, but the copy is skipped because memcpy needs valid
        // pointers even for zero bytes.
        if (size > 0) std::memcpy(host.resolveHandle(block, size), table.data(), size);
        host.setPrinterData(block);
    }
    // measureText is given only an address and a length, so the pitch, the current font and its
    // word must be set in the host beforehand.
    host.setPitchFlag(proportional ? 1 : 0);
    host.setCurrentFont(0);
    host.setFontWord(0, *word);

    const auto length = static_cast<std::uint16_t>(run.size());
    // The module works on the host's addresses, not on C++ pointers, so the run is copied into
    // scratch memory first.
    const platform::Addr address = host.allocateScratch(length);
    if (length > 0) std::memcpy(host.scratch(address, length), run.data(), length);
    const std::uint16_t width = host::DriverCalls(host).measureText(address, length);
    // The measurement may change the bytes in place, so they are copied back and the run printed
    // can differ from the one typed.
    if (length > 0) std::memcpy(run.data(), host.scratch(address, length), length);
    std::printf("width %u\nrun %s\n", width, lowerHex(run).c_str());
    return kExitDone;
}

}  // namespace

void addMeasureCommand(CLI::App& app, std::function<int()>& selected) {
    auto options = std::make_shared<MeasureOptions>();
    CLI::App* command = app.add_subcommand(
        "measure", "Measure a run of printer text (hex bytes) as the driver module does");
    auto* fixed = command->add_option("--fixed", options->fixedWord,
                                      "Fixed pitch; font 0's word, whose low byte is the width");
    auto* table = command->add_option("--table", options->table,
                                      "Proportional; the printer data block holding the widths");
    auto* fontWord = command->add_option("--font-word", options->fontWord,
                                         "With --table: font 0's word, the table position T");
    fixed->excludes(table)->excludes(fontWord);
    // Each needs the other, so --table without --font-word is a usage error, and so is the
    // reverse.
    table->needs(fontWord);
    fontWord->needs(table);
    command->add_option("HEX", options->run, "The run as hex digits, spaces allowed")->required();
    command->final_callback([options, fixed, table, &selected] {
        // Neither option can be marked required, since either mode will do. Throwing during the
        // parse makes the missing choice an ordinary CLI11 usage error.
        if (fixed->count() == 0 && table->count() == 0) {
            throw CLI::RequiredError("--fixed WORD or --table FILE with --font-word WORD");
        }
        // Must be set before the job runs, as runMeasure chooses the word, the flag it names in
        // errors and the pitch by it.
        options->proportional = table->count() > 0;
        selected = [options] { return runMeasure(*options); };
    });
}

}  // namespace cli
