#include "core/text/CodePage.h"

#include "engine/VentleCore.h"
#include "tests/support/CoreTestFiles.h"

#include <cstring>
#include <gtest/gtest.h>
#include <iconv.h>

namespace {

using CodePage::Unencodable;

// What the system's iconv makes of input: the output, and the offset in the
// input where it stopped (npos when it converted everything).
struct Converted {
    std::string output;
    std::size_t stop;
};

Converted WithIconv(const char* to, const char* from, std::string_view input) {
    const iconv_t cd = ::iconv_open(to, from);
    std::string output(input.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const bool stopped = ::iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    output.resize(output.size() - outLeft);
    return {output, stopped ? input.size() - inLeft : std::string::npos};
}

std::u16string AsUnits(const std::string& utf16le) {
    std::u16string units(utf16le.size() / 2, u'\0');
    std::memcpy(units.data(), utf16le.data(), utf16le.size());
    return units;
}

TEST(CodePageTest, NameComesFromTheSettingElseTheLocale) {
    {
        coretest::TemporarySettings settings;
        EXPECT_EQ(CodePage::Name(), "UTF-8"); // the tests run in C.UTF-8
    }
    {
        coretest::TemporarySettings settings(coretest::Cp932Settings);
        EXPECT_EQ(CodePage::Name(), "CP932");
    }
}

TEST(CodePageTest, TheCLocalesAsciiCountsAsUtf8) {
    const std::string previous = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    ::setenv("LC_ALL", "C", 1);
    {
        coretest::TemporarySettings settings;
        EXPECT_EQ(CodePage::Name(), "UTF-8");
    }
    ::setenv("LC_ALL", previous.c_str(), 1);
}

TEST(CodePageTest, Cp932RoundTrip) {
    const std::string bytes = "\x82\xA0\x93\xFA\xB1"
                              "a"; // あ日ｱa
    EXPECT_EQ(CodePage::Decode(bytes, "CP932"), u"あ日ｱa");
    EXPECT_EQ(CodePage::Encode(u"あ日ｱa", "CP932", Unencodable::Error), bytes);
}

TEST(CodePageTest, StatefulCodePagesEndInTheirInitialState) {
    EXPECT_EQ(CodePage::Encode(u"あ", "ISO-2022-JP", Unencodable::Error), "\x1B$B$\"\x1B(B");
}

// A reference for a character ISO-2022-JP cannot hold is written in the
// ASCII state, whatever stands around it, so the page decodes to exactly the
// text with its references; given in parts, the text encodes the same.
TEST(CodePageTest, ReferencesInAStatefulCodePageStandInTheAsciiState) {
    const struct {
        std::u16string text;
        std::u16string shown; // as written, references and all
    } kinds[] = {
        {u"", u""},
        {u"a", u"a"},
        {u"日本", u"日本"},
        {u"ｱ", u"&#65393;"},
        {u"\u2170", u"&#8560;"},
        {u"\U0001F600", u"&#128512;"},
    };
    for (const auto& before : kinds) {
        for (const auto& after : kinds) {
            const std::u16string text = before.text + u"\u2170" + after.text;
            const std::u16string shown = before.shown + u"&#8560;" + after.shown;
            const std::string bytes =
                CodePage::Encode(text, "ISO-2022-JP", Unencodable::CharacterReference);
            EXPECT_EQ(CodePage::Decode(bytes, "ISO-2022-JP"), shown) << bytes;
            CodePage::Encoder encoder("ISO-2022-JP", Unencodable::CharacterReference);
            std::string inParts;
            encoder.Append(before.text, std::nullopt, inParts);
            encoder.Append(u"\u2170", std::nullopt, inParts);
            encoder.Append(after.text, std::nullopt, inParts);
            encoder.Finish(inParts);
            EXPECT_EQ(CodePage::Decode(inParts, "ISO-2022-JP"), shown) << inParts;
        }
    }
}

TEST(CodePageTest, UndecodableBytesAreAnErrorNamingTheCodePage) {
    const struct {
        std::string bytes;
        std::string codePage;
        std::string where;
    } cases[] = {{"ok\n\nok\x80", "UTF-8", "line 3 (byte 6)"},
                 {"\xED\xA0\x80", "UTF-8", "line 1 (byte 0)"},
                 {"a\x82", "CP932", "line 1 (byte 1)"}};
    for (const auto& c : cases) {
        try {
            CodePage::Decode(c.bytes, c.codePage);
            ADD_FAILURE() << c.codePage << " decoded bad bytes";
        } catch (const CodePage::Error& error) {
            EXPECT_EQ(error.what(), c.where + " is not valid " + c.codePage);
        }
    }
}

TEST(CodePageTest, UnencodableCharactersBecomeReferencesOrAnError) {
    EXPECT_EQ(CodePage::Encode(u"a\u00E9b\U0001F600", "CP932", Unencodable::CharacterReference),
              "a&#233;b&#128512;");
    EXPECT_THROW(CodePage::Encode(u"a\u00E9", "CP932", Unencodable::Error), CodePage::Error);
    EXPECT_THROW(CodePage::Encode(u"a", "NO-SUCH-CODE-PAGE", Unencodable::Error), CodePage::Error);
}

// CP932 writes "\u00A5" and "\u203E" as the bytes of "\\" and "~", which read
// back as those: such a character is one the code page cannot hold.
TEST(CodePageTest, ACharacterThatReadsBackAsAnotherIsNotHeld) {
    EXPECT_EQ(CodePage::Encode(u"a\u00A5\\\u203E~日", "CP932", Unencodable::CharacterReference),
              "a&#165;\\&#8254;~\x93\xFA");
    EXPECT_THROW(CodePage::Encode(u"\u00A5", "CP932", Unencodable::Error), CodePage::Error);
    // Where the bytes do read back as the character, it is written.
    EXPECT_EQ(CodePage::Encode(u"\u00A5", "SHIFT_JIS", Unencodable::Error), "\\");
}

TEST(CodePageTest, NeedsMoreThanOneByteFollowsTheCodePage) {
    const struct {
        char16_t c;
        bool utf8;
        bool cp932;
    } cases[] = {
        {u'a', false, false},    {u'\u00E9', true, false}, // CP932 cannot hold é: one byte
        {u'あ', true, true},     {u'ｱ', true, false},      // half-width katakana: one byte
        {u'\uFF21', true, true}, {u'\x7F', false, false},
    };
    for (const auto& c : cases) {
        {
            coretest::TemporarySettings settings;
            EXPECT_EQ(CodePage::NeedsMoreThanOneByte(c.c), c.utf8) << int(c.c);
        }
        {
            coretest::TemporarySettings settings(coretest::Cp932Settings);
            EXPECT_EQ(CodePage::NeedsMoreThanOneByte(c.c), c.cp932) << int(c.c);
        }
    }
}

} // namespace

// UTF-8 has a decoder of its own (and a check that the bytes decode); it
// must accept and refuse exactly what iconv does, and stop at the same byte. Long ASCII runs around
// each sequence take the sixteen-byte steps and the 4096-byte blocks past it.
TEST(CodePageTest, Utf8DecodesLikeIconv) {
    const std::string sequences[] = {
        "plain",
        "\xC2\x80",
        "\xDF\xBF",
        "\xE0\xA0\x80",
        "\xEF\xBF\xBF",
        "\xEF\xBF\xBE",
        "\xEF\xBB\xBF",
        "\xF0\x90\x80\x80",
        "\xF4\x8F\xBF\xBF",
        "\x80",
        "\xBF",
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x80\x80",
        "\xE0\x9F\xBF",
        "\xED\xA0\x80",
        "\xED\xBF\xBF",
        "\xEE\x80\x80",
        "\xF0\x80\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xFE",
        "\xFF",
        "\xE3\x81\x82\xE3\x81\x84",
        "\xE3\x81\x82\xED\xA0\x80",
        "\xE3\x81",
        "\xE3\x81"
        "A",
        "\xE3(",
        "\xF0\x90\x80",
        "\xC3",
        std::string("\x7F\x00\x01", 3),
        "\r\n\r\n",
    };
    // Also every way a sequence can stand across the end of 32 bytes.
    std::vector<std::string> paddings = {"", "ab", "1234567", std::string(4095, 'x')};
    for (std::size_t length = 26; length <= 33; ++length)
        paddings.push_back(std::string(length, 'x'));
    for (const auto& sequence : sequences)
        for (const auto& before : paddings)
            for (const auto& after : {std::string(), std::string("tail"), std::string(40, 'y')}) {
                const std::string bytes = before + sequence + after;
                const Converted expected = WithIconv("UTF-16LE", "UTF-8", bytes);
                std::u16string text;
                EXPECT_EQ(Utf::AppendFromUtf8(bytes, text), expected.stop)
                    << testing::PrintToString(sequence) << " after " << before.size();
                EXPECT_EQ(text, AsUnits(expected.output)) << testing::PrintToString(sequence);
                EXPECT_EQ(Utf::IsUtf8(bytes), expected.stop == std::string_view::npos)
                    << testing::PrintToString(sequence) << " after " << before.size();
            }
}

// Every line break becomes CR LF on the way, also where CR and LF fall on
// both sides of a block's end, and what is not a line break stays.
TEST(CodePageTest, Utf8DecodingMakesEveryLineBreakCrLf) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"a\nb\rc\r\nd", u"a\r\nb\r\nc\r\nd"},
        {"a\r\r\nb", u"a\r\n\r\nb"}, // a lone CR before CR LF
        {"a\n\rb", u"a\r\n\r\nb"},
        {"\r", u"\r\n"},
        {"\t\v\f\x0B\x0C", u"\t\v\f\x0B\x0C"},
        {std::string(4095, 'x') + "\r\n!", std::u16string(4095, u'x') + u"\r\n!"},
        {std::string(4095, 'x') + "\r", std::u16string(4095, u'x') + u"\r\n"},
        {std::string(4094, 'x') + "\xE6\x97\xA5\r\n", std::u16string(4094, u'x') + u"日\r\n"},
        {std::string(4093, 'x') + "\xF0\x9F\x98\x80", std::u16string(4093, u'x') + u"\U0001F600"},
        {std::string(9000, '\n'),
         [] {
             std::u16string lines;
             for (int i = 0; i < 9000; ++i)
                 lines += u"\r\n";
             return lines;
         }()},
    };
    for (const auto& c : cases) {
        std::u16string text;
        EXPECT_EQ(Utf::AppendFromUtf8(c.bytes, text, true), std::string::npos);
        EXPECT_TRUE(text == c.text) << testing::PrintToString(c.bytes.substr(0, 20));
    }
}

// Kept in UTF-8, the bytes are checked and their line breaks made CR LF
// exactly as decoding them does: the same text, stopped at the same byte,
// also where the bytes end in the middle of a sequence.
TEST(CodePageTest, Utf8KeptStopsWhereDecodingStops) {
    const std::string ascii(5000, 'x');
    const std::string cases[] = {
        "a\nb\rc\r\nd",
        "\xE6\x97\xA5\n",
        "x\xC3",
        "x\xE6\x97",
        "x\xF0\x9F\x98",
        "x\xF0\x9F\x98\x80",
        "\xC0\xAF",
        "\xED\xA0\x80",
        "a\xFF" + ascii,
        "\x80",
        ascii + "\xE6",
        ascii + "\xE6\x97\xA5",
        ascii + "\xC3\xA9\xC3",
        "\xE6\x97\xA5\x80",
        ascii + "\n\xF4\x90\x80\x80",
        "",
    };
    for (const std::string& bytes : cases) {
        std::u16string text;
        std::string kept = "before ";
        const std::size_t stop = Utf::AppendFromUtf8(bytes, text, true);
        EXPECT_EQ(Utf::AppendCheckedUtf8(bytes, kept), stop)
            << testing::PrintToString(bytes.substr(0, 12));
        EXPECT_EQ(kept, "before " + Utf::ToUtf8(text))
            << testing::PrintToString(bytes.substr(0, 12));
    }
}

// Every line break of UTF-8 bytes becomes the one given, whichever it is.
TEST(CodePageTest, Utf8LineBreaksBecomeTheFilesOwn) {
    const std::string bytes = "a\r\nb\rc\nd\n\r\r\ne\r";
    for (const auto& [lineBreak, expected] :
         {std::pair{"\n", "a\nb\nc\nd\n\n\ne\n"},
          std::pair{"\r\n", "a\r\nb\r\nc\r\nd\r\n\r\n\r\ne\r\n"},
          std::pair{"\r", "a\rb\rc\rd\r\r\re\r"}}) {
        std::string out = "kept ";
        Utf::AppendWithLineBreaks(bytes, lineBreak, out);
        EXPECT_EQ(out, std::string("kept ") + expected) << testing::PrintToString(lineBreak);
        out.clear();
        Utf::AppendWithLineBreaks("no break \xE6\x97\xA5", lineBreak, out);
        EXPECT_EQ(out, "no break \xE6\x97\xA5");
    }
}

// The UTF-8 encoder writes what iconv writes and stops at the same unit: only
// a lone surrogate cannot be written. ASCII around each text takes the
// sixteen-unit steps, with the text at their start, middle and end.
TEST(CodePageTest, Utf8EncodesLikeIconv) {
    const std::u16string texts[] = {
        u"plain",
        u"\u00E9\u07FF\u0800",
        u"\uFFFF\uFFFE",
        u"\U0001F600\U0010FFFF",
        u"a\xD800",
        u"a\xDC00"
        u"b",
        u"\xD800\xD800\xDC00",
        u"\xDBFF"
        u"x",
        std::u16string(u"\r\n\r\n\0", 5),
    };
    for (const auto& text : texts)
        for (std::size_t padding : {0, 3, 9, 4095})
            for (const std::u16string after : {u"", u"yyyyyyyyyyyyyyyyyyyy"}) {
                const std::u16string units = std::u16string(padding, u'x') + text + after;
                const std::string utf16le(reinterpret_cast<const char*>(units.data()),
                                          units.size() * 2);
                const Converted expected = WithIconv("UTF-8", "UTF-16LE", utf16le);
                std::string bytes;
                const std::size_t stop = Utf::AppendUtf8(units, bytes);
                EXPECT_EQ(stop,
                          expected.stop == std::string::npos ? expected.stop : expected.stop / 2)
                    << padding;
                EXPECT_EQ(bytes, expected.output) << padding;
            }
}

// A text file's lines in the code page: every line break as the file's, one
// more at the end, in one piece; UTF-8 writes a lone surrogate as a reference.
TEST(CodePageTest, AppendAsLinesGivesEveryLineTheFilesLineBreak) {
    const struct {
        std::u16string text;
        std::u16string lineBreak;
        std::string codePage;
        std::string bytes;
    } cases[] = {
        {u"a\r\nb\nc\rd", u"\n", "UTF-8", "a\nb\nc\nd\n"},
        {u"a\r\nb\nc\rd", u"\r\n", "UTF-8", "a\r\nb\r\nc\r\nd\r\n"},
        {u"a\r\nb", u"\r", "utf8", "a\rb\r"},
        {u"日\r\n\xD800", u"\n", "UTF-8", "\xE6\x97\xA5\n&#55296;\n"},
        {std::u16string(4095, u'x') + u"\r\n", u"\n", "UTF-8", std::string(4095, 'x') + "\n\n"},
        {std::u16string(4095, u'x') + u"\U0001F600", u"\n", "UTF-8",
         std::string(4095, 'x') + "\xF0\x9F\x98\x80\n"},
        {u"あ\r\nあ", u"\r\n", "CP932", "\x82\xA0\r\n\x82\xA0\r\n"},
        {u"あ\nあ", u"\n", "ISO-2022-JP", "\x1B$B$\"\x1B(B\n\x1B$B$\"\x1B(B\n"},
    };
    for (const auto& c : cases) {
        std::string bytes = "<";
        CodePage::AppendAsLines(c.text, c.lineBreak, c.codePage, Unencodable::CharacterReference,
                                bytes);
        EXPECT_EQ(bytes, "<" + c.bytes) << c.codePage;
    }
    std::string bytes;
    EXPECT_THROW(CodePage::AppendAsLines(u"\xDC00", u"\n", "UTF-8", Unencodable::Error, bytes),
                 CodePage::Error);
}

// The program's rule follows the code page of the moment, also for an engine
// that converted under another one before.
TEST(CodePage, ProgramTwoByteRuleFollowsAChangeOfCodePage) {
    VentleCore core({.convertTwoByte = false}, CodePage::ProgramTwoByteRule());
    const std::u16string text = u"\u00E9\uFF71\u3042";
    {
        coretest::TemporarySettings utf8;
        EXPECT_EQ(core.ConvertStrings(text, u""), text);
    }
    {
        // CP932 holds half-width katakana in one byte, and cannot hold é at all.
        coretest::TemporarySettings cp932(coretest::Cp932Settings);
        EXPECT_EQ(core.ConvertStrings(text, u""), u"&#233;&#65393;\u3042");
    }
}
