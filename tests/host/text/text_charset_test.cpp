// Text in other charsets: the names each is known by, CUPS's three places to say it, and the
// stream of pinprint text, which is the UTF-8 text's byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "host/text/text_charset.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using host::TextCharset;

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
        std::string warning;
        EXPECT_EQ(host::cupsTextCharset(c.option, c.contentType, c.variable, &warning), c.charset)
            << c.option << " " << c.contentType << " " << c.variable;
        EXPECT_EQ(warning, c.warning);
    }
}

TEST(TextCharset, EachCharsetPrintsAsItsUtf8Text) {
    const std::string dir = testing_support::scratchDirectory("text-charsets");
    const struct {
        const char* charset;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        // Form feeds and line ends are ASCII in every one of them.
        {"utf-8", "Gr\u00FC\u00DFe \u00F8\n\fnext\n", "Gr\u00FC\u00DFe \u00F8\n\fnext\n"},
        {"latin1",
         "Gr\xFC\xDF"
         "e \xF8 \xCA \xA3 \xBD\n\fnext\n",
         "Gr\u00FC\u00DFe \u00F8 \u00CA \u00A3 \u00BD\n\fnext\n"},
        // Where the two code pages differ: 9B is cent in 437, o with a stroke in 850.
        {"cp437",
         "Gr\x81\xE1"
         "e \x9B \x9C \xAB \xB3\n\fnext\n",
         "Gr\u00FC\u00DFe \u00A2 \u00A3 \u00BD \u2502\n\fnext\n"},
        {"cp850",
         "Gr\x81\xE1"
         "e \x9B \xD2 \x9C\n\fnext\n",
         "Gr\u00FC\u00DFe \u00F8 \u00CA \u00A3\n\fnext\n"},
        // The bytes of a UTF-8 byte-order mark are three letters in Latin-1.
        {"latin1", "\xEF\xBB\xBFx\n", "\u00EF\u00BB\u00BFx\n"},
    };
    int file = 0;
    for (const auto& c : cases) {
        const std::string name = dir + "/" + std::to_string(++file);
        testing_support::writeFile(name + ".txt", c.bytes);
        testing_support::writeFile(name + ".utf8", c.utf8);
        const auto utf8 = testing_support::runPinprint("text " + name + ".utf8 -o -");
        ASSERT_EQ(utf8.exitCode, 0) << utf8.err;
        const auto run =
            testing_support::runPinprint("text " + name + ".txt --encoding " + c.charset + " -o -");
        ASSERT_EQ(run.exitCode, 0) << c.charset << ": " << run.err;
        EXPECT_EQ(run.out, utf8.out) << c.charset << " " << file;
    }
    // Read as UTF-8, Latin-1 is refused as it always was; a charset we lack is a usage error.
    auto run = testing_support::runPinprint("text " + dir + "/2.txt -o -");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "pinprint: " + dir + "/2.txt:1: invalid UTF-8 at byte 3 of the line\n");
    run = testing_support::runPinprint("text " + dir + "/2.txt --encoding koi8-r -o -");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "pinprint: --encoding koi8-r: choose utf-8, latin1, cp437 or cp850\n");
}

}  // namespace
