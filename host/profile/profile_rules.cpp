/*
 * Checks a filled-in profile against the limits of one 16-bit pass, the command strings and the
 * font block, stopping at the first rule broken. checkProfileRules runs geometry, commands,
 * interleave and font in that order, and each check reports through the shared FieldReader, whose
 * fail() returns false and so ends the chain. passHeaderProblem only words its complaint;
 * checkCommands adds the variant's field name. The order matters, because the interleave check
 * reads the first byte of headers that the command check has found long enough. The profile itself
 * is never changed.
 */
#include "host/profile/profile_rules.hpp"

#include <optional>
#include <string>

#include "interface/host_interface.hpp"

namespace host {

namespace {

// A pass lies in one block of each plane.
constexpr std::uint32_t kMaxPassBytes = hostif::kMaxBlockBytes;
// The colour byte's index among the pass header's command bytes (the counted string's
// byte 0 is its length); the count must follow it.
constexpr std::size_t kColourByte = hostif::kColourBytePosition - 1;
constexpr std::uint8_t kCarriageReturn = 0x0D;

// The driver takes the header's first zero byte as the first of its two column count bytes,
// so the header has no zero byte but the first count byte before its end.
std::optional<std::string> passHeaderProblem(const std::vector<std::uint8_t>& header, bool colour) {
    const std::size_t length = header.size();
    // Stays at `length` when no byte is zero, a value that the tests below refuse as a missing
    // count.
    std::size_t firstZero = length;
    for (std::size_t i = 0; i < length; ++i) {
        if (header[i] == 0) {
            firstZero = i;
            break;
        }
    }
    // The length test comes first because `length - 2` is unsigned and would wrap for a shorter
    // header. For "1B 00 27 00 00" the length is 5 and firstZero is 1, below 3, so the message
    // names byte 2, counting from 1.
    if (length >= 2 && firstZero < length - 2) {
        return "byte " + std::to_string(firstZero + 1) +
               " is 00 ahead of the two count bytes; the driver takes the first 00 as the "
               "column count";
    }
    // What is left here is a first zero in the last byte or none at all. "1B 2A 27 00" has length
    // 4 and firstZero 3 where 2 is needed, so a single count byte is refused.
    if (length < 2 || firstZero != length - 2) {
        return std::string("must end in its two count bytes, as in \"1B 2A 27 00 00\"");
    }
    // "1B 2A 27 00 00" is a good header without colour, but its 4th byte is already the count. In
    // the message's example the first zero is at index 7, well past the colour byte.
    if (colour && firstZero <= kColourByte) {
        return std::string(
            "with colour = true the colour byte, the header's 4th, must come before the count, "
            "as in \"0D 1B 72 01 1B 2A 27 00 00\"");
    }
    return std::nullopt;
}

bool checkGeometry(const Profile& profile, FieldReader& fields) {
    // This also catches 0, which the multiple-of-8 test alone would accept because 0 % 8 is 0.
    if (profile.pins < 8) {
        return fields.fail("pins", std::to_string(profile.pins) +
                                       " is too few; graphics print at least 8 pins a pass, and "
                                       "pins is a multiple of 8");
    }
    if (profile.pins % 8 != 0) {
        return fields.fail("pins", std::to_string(profile.pins) +
                                       " is not a multiple of 8; rows past a column's last whole "
                                       "byte never print, so a 9-pin printer's profile for 8-dot "
                                       "graphics says pins = 8");
    }
    // With 48 pins, 1365 bytes a row make 65520 and fit, while 1366 make 65568 and do not.
    if (profile.passBytes() > kMaxPassBytes) {
        return fields.fail("width", std::to_string(profile.width) + " dots (" +
                                        std::to_string(profile.rowBytes()) + " bytes a row) x " +
                                        std::to_string(profile.pins) + " pins make a pass of " +
                                        std::to_string(profile.passBytes()) +
                                        " bytes; at most 65535 fit");
    }
    if (profile.columnBuffer != 0 && profile.columnBuffer < profile.passBytes()) {
        return fields.fail("column_buffer", std::to_string(profile.columnBuffer) +
                                                " is less than one pass, " +
                                                std::to_string(profile.passBytes()) +
                                                " bytes; 0 gives exactly one pass");
    }
    return true;
}

// Variant 0 is judged before variant 1, so when both are wrong only variant 0's problem is
// reported. Success means that both pass headers hold at least their two count bytes, which
// checkInterleave depends on.
bool checkCommands(const Profile& profile, FieldReader& fields) {
    if (profile.advance.empty()) {
        return fields.fail("advance", "is empty; every pass would print over the one before");
    }
    const struct {
        const char* prefix;
        const VariantCommands& commands;
    } variants[] = {{"variant.0.", profile.variant0}, {"variant.1.", profile.variant1}};
    for (const auto& variant : variants) {
        const std::string prefix = variant.prefix;
        if (const auto problem = passHeaderProblem(variant.commands.passHeader, profile.colour)) {
            return fields.fail(prefix + "pass_header", *problem);
        }
        if (profile.trailerByte != 0 && variant.commands.setup.empty()) {
            return fields.fail(prefix + "setup",
                               "is empty, but trailer_byte " + std::to_string(profile.trailerByte) +
                                   " needs a setup command to make the trailer from");
        }
    }
    return true;
}

// Two passes over one line, the even columns on plane 0 and the odd on plane 1: the module
// prints a pass's planes one after the other before the advance, each behind its own
// header, so the second plane prints over the first's line only if its header returns the
// carriage first.
bool checkInterleave(const Profile& profile, FieldReader& fields) {
    // Both 0 and 1 mean ordinary one-pass printing, so none of the rules below apply.
    if (profile.columnInterleave < 2) return true;
    if (profile.planes != 2) {
        return fields.fail("planes", std::to_string(profile.planes) +
                                         ", but column_interleave = 2 prints the even columns "
                                         "on plane 0 and the odd on plane 1: planes = 2");
    }
    if (profile.colour) {
        return fields.fail("colour",
                           "must be false with column_interleave = 2: both planes print in "
                           "the one ink, with no ESC r");
    }
    const struct {
        const char* field;
        const VariantCommands& commands;
    } variants[] = {{"variant.0.pass_header", profile.variant0},
                    {"variant.1.pass_header", profile.variant1}};
    for (const auto& variant : variants) {
        // front() needs a header that is not empty, which checkCommands has already made sure of.
        // "0D 1B 2A 27 00 00" passes; the same header without its 0D does not.
        if (variant.commands.passHeader.front() != kCarriageReturn) {
            return fields.fail(variant.field,
                               "must start with CR (0D) with column_interleave = 2, so that the "
                               "odd columns print over the same line as the even ones");
        }
    }
    return true;
}

bool checkFont(const FontSettings& font, FieldReader& fields) {
    // Only sub-blocks 0 to 11 have a minimum size; the total below is the one limit here on any
    // others.
    for (std::size_t k = 0; k < 12; ++k) {
        if (font.subBlocks[k].size() < kMinFontEntryBlock) {
            return fields.fail("font.sizes[" + std::to_string(k) + "]",
                               std::to_string(font.subBlocks[k].size()) +
                                   " bytes; sub-blocks 0 to 11 hold at least the 4 bytes of "
                                   "their two leading words");
        }
    }
    if (font.dataSize() > kMaxFontDataBytes) {
        return fields.fail("font.sizes", "the sub-blocks come to " +
                                             std::to_string(font.dataSize()) +
                                             " bytes; one font data block holds at most 65535");
    }
    return true;
}

}  // namespace

// A problem recorded while the fields were being read ends the check at once, since the profile
// may then be only partly filled in.
bool checkProfileRules(const Profile& profile, FieldReader& fields) {
    if (fields.failed()) return false;
    if (profile.name.empty()) return fields.fail("name", "is empty");
    // Keep this order: && stops at the first failure, so checkInterleave never sees a header that
    // checkCommands refused.
    return checkGeometry(profile, fields) && checkCommands(profile, fields) &&
           checkInterleave(profile, fields) && checkFont(profile.font, fields);
}

}  // namespace host
