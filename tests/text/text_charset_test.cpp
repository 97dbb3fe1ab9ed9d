// Text in other charsets: the names each is known by, CUPS's three places to say it, and the
// stream of pinprint text, which is the UTF-8 text's byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "host/text/text_charset.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using host::TextCharset;

// The refused names matter as much as the accepted ones: "latin" is the start of a known name and
// "iso-8859-15" extends one, so matching by prefix in either direction would fail here.
TEST(TextCharset, NamesInAnyCase) {
    const struct {
        const char* name;
        std::optional<TextCharset> charset;
    } cases[] = {
        {"utf-8", TextCharset::utf8},
        {"UTF8", TextCharset::utf8},
        {"latin1", TextCharset::latin1},
        {"ISO-8859-1", TextCharset::latin1},
        {"iso8859-1", TextCharset::latin1},
        {"Latin-1", TextCharset::latin1},
        {"cp437", TextCharset::cp437},
        {"IBM437", TextCharset::cp437},
        {"437", TextCharset::cp437},
        {"cp850", TextCharset::cp850},
        {"ibm850", TextCharset::cp850},
        {"850", TextCharset::cp850},
        {"", std::nullopt},
        {"iso-8859-15", std::nullopt},
        {"utf-16", std::nullopt},
        {"latin", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(host::textCharsetNamed(c.name), c.charset) << c.name;
}

// The option wins over the charset in the content type, and that wins over the job's variable. In
// the IBM850 row the variable says utf-8 and still loses. An unknown name does not fall through to
// the next place: koi8-r with a valid iso-8859-1 behind it gives UTF-8 and a warning.
TEST(TextCharset, CupsOptionThenDocumentFormatThenJobCharset) {
    const struct {
        const char* option;
        const char* contentType;
        const char* variable;
        TextCharset charset;
        const char* warning;
    } cases[] = {
        {"", "", "", TextCharset::utf8, ""},
        {"", "text/plain", "utf-8", TextCharset::utf8, ""},
        {"", "", "iso-8859-1", TextCharset::latin1, ""},
        {"", "text/plain; charset=\"IBM850\"", "utf-8", TextCharset::cp850, ""},
        {"cp437", "text/plain;charset=iso-8859-1", "utf-8", TextCharset::cp437, ""},
        {"koi8-r", "", "iso-8859-1", TextCharset::utf8,
         "charset=koi8-r: not utf-8, latin1, cp437 or cp850; the text is read as UTF-8"},
        {"", "", "windows-1252", TextCharset::utf8,
         "the job's charset windows-1252: not utf-8, latin1, cp437 or cp850; the text is read as "
         "UTF-8"},
    };
    for (const auto& c : cases) {
        // New for each row, so an expected "" shows that this row raised no warning.
        std::string warning;
        EXPECT_EQ(host::cupsTextCharset(c.option, c.contentType, c.variable, &warning), c.charset)
            << c.option << " " << c.contentType << " " << c.variable;
        EXPECT_EQ(warning, c.warning);
    }
}

// Compares whole output streams: if a charset is decoded correctly, its file prints byte for byte
// like the UTF-8 one.
TEST(TextCharset, EachCharsetPrintsAsItsUtf8Text) {
    const std::string dir = testing_support::scratchDirectory("text-charsets");
    // "Grüße, é £ ½" and a form feed, in each charset; the form feed and line ends are ASCII
    // in all of them.
    testing_support::writeFile(dir + "/utf-8.txt",
                               "Gr\u00FC\u00DFe, \u00E9 \u00A3 \u00BD\n\fnext\n");
    // The literal is split before the "e" because a hex escape takes every hex digit that follows,
    // and \xDFe would be read as one oversized character.
    testing_support::writeFile(dir + "/latin1.txt",
                               "Gr\xFC\xDF"
                               "e, \xE9 \xA3 \xBD\n\fnext\n");
    testing_support::writeFile(dir + "/cp437.txt",
                               "Gr\x81\xE1"
                               "e, \x82 \x9C \xAB\n\fnext\n");
    // The same bytes as for cp437, as both code pages hold these five characters at the same
    // codes.
    testing_support::writeFile(dir + "/cp850.txt",
                               "Gr\x81\xE1"
                               "e, \x82 \x9C \xAB\n\fnext\n");
    const auto utf8 = testing_support::runPinprint("text " + dir + "/utf-8.txt -o -");
    // Stops the test here, since every later comparison needs this output.
    ASSERT_EQ(utf8.exitCode, 0) << utf8.err;
    // Each name serves both as file name and as --encoding value. With utf-8 in the list, naming
    // the default is also checked to change nothing.
    for (const char* charset : {"utf-8", "latin1", "cp437", "cp850"}) {
        const auto run = testing_support::runPinprint("text " + dir + "/" + charset +
                                                      ".txt --encoding " + charset + " -o -");
        ASSERT_EQ(run.exitCode, 0) << charset << ": " << run.err;
        EXPECT_EQ(run.out, utf8.out) << charset;
    }
    // Read as UTF-8, Latin-1 is refused as it always was; a charset we lack is a usage error.
    auto run = testing_support::runPinprint("text " + dir + "/latin1.txt -o -");
    EXPECT_EQ(run.exitCode, 2);
    // "G" and "r" are bytes 1 and 2; the Latin-1 ü, 0xFC, is byte 3 and cannot begin a UTF-8
    // character.
    EXPECT_EQ(run.err, "pinprint: " + dir + "/latin1.txt:1: invalid UTF-8 at byte 3 of the line\n");
    run = testing_support::runPinprint("text " + dir + "/latin1.txt --encoding koi8-r -o -");
    // On the command line an unknown charset ends the run, whereas cupsTextCharset only warns and
    // goes on with UTF-8.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "pinprint: --encoding koi8-r: choose utf-8, latin1, cp437 or cp850\n");
}

}  // namespace
