#include "core/startup/MailTagBuilder.h"

#include "core/ocr/cSearchMA.h"
#include "core/text/Utf.h"
#include "engine/EngineOptions.h"
#include "engine/Random.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/HiddenDecoysRead.h"
#include "tests/support/HtmlTree.h"
#include "tests/support/ScriptWrites.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <vector>

namespace {

using MailTagBuilder::Request;
using MailTagBuilder::Style;

// ---- what a browser and a mail program read from a link -------------------

int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Every "%XX" decoded, as a mail program decodes each part of a target.
std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 &&
            Hex(text[i + 2]) >= 0) {
            out += char(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A mailto: target read as RFC 6068 reads it: the address, then the fields,
// split at the literal "?", "&" and "=" before their values are decoded.
struct Mailto {
    std::string address;
    std::vector<std::pair<std::string, std::string>> fields;
};

std::optional<Mailto> ParseMailto(const std::string& href) {
    if (href.rfind("mailto:", 0) != 0)
        return std::nullopt;
    const std::string rest = href.substr(7);
    const std::size_t query = rest.find('?');
    Mailto mailto{PercentDecoded(rest.substr(0, query)), {}};
    if (query == std::string::npos)
        return mailto;
    std::stringstream fields(rest.substr(query + 1));
    for (std::string field; std::getline(fields, field, '&');) {
        const std::size_t equals = field.find('=');
        if (equals == std::string::npos)
            return std::nullopt;
        mailto.fields.emplace_back(field.substr(0, equals),
                                   PercentDecoded(field.substr(equals + 1)));
    }
    return mailto;
}

// The text of a dump line "name=\"value\"" or "\"text\"", escapes undone.
std::string Unquoted(const std::string& quoted) {
    std::string out;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] != '\\') {
            out += quoted[i];
        } else if (quoted[i + 1] == 'x') {
            out += char(Hex(quoted[i + 2]) * 16 + Hex(quoted[i + 3]));
            i += 3;
        } else {
            out += quoted[++i];
        }
    }
    return out;
}

// The page's tree with the value of its one href attribute taken out into href.
std::string TreeWithoutHref(const std::u16string& body, std::string& href) {
    std::istringstream lines(HtmlTree::Dump(u"<!DOCTYPE html><html><body>" + body));
    std::string tree;
    static const std::regex hrefLine(R"((\s*)href=(".*"))");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, hrefLine)) {
            href = Unquoted(match[2]);
            line = match[1].str() + "href";
        }
        tree += line + "\n";
    }
    return tree;
}

// ---- the expected link --------------------------------------------------------

bool IsScriptForm(int format) {
    return format >= 3 && !HasHiddenDecoys(format);
}

// The tag as a browser lays it out: the script forms' writes joined, the
// hidden decoys gone.
std::u16string Markup(const std::u16string& tag, int format) {
    if (IsScriptForm(format))
        return EngineTest::JoinDocumentWrites(tag);
    return HasHiddenDecoys(format) ? HiddenDecoysRead::WithoutHidden(tag) : tag;
}

// Every format of the wizard's list.
constexpr int Formats[] = {0, 1, 2, 3, 4, 6, 7};

std::u16string Escaped(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The link as written by hand: what the converted tag must look like to a browser.
std::u16string PlainLink(const Request& r) {
    std::u16string inner = r.style == Style::Address ? r.address : r.text;
    if (r.style == Style::PlainText && !IsScriptForm(r.format))
        inner = Escaped(inner);
    // The script strings hold no double quotes: the engine writes single ones.
    if (IsScriptForm(r.format))
        std::replace(inner.begin(), inner.end(), u'"', u'\'');
    const std::u16string lineBreak = IsScriptForm(r.format) ? u"<br />" : u"\r\n<br />";
    std::u16string withBreaks;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner.compare(i, 2, u"\r\n") == 0) {
            withBreaks += lineBreak;
            ++i;
        } else {
            withBreaks += inner[i];
        }
    }
    return u"<a href=\"mailto:" + MailTagBuilder::Target(r) + u"\">" + withBreaks + u"</a>";
}

// ---- generated requests -------------------------------------------------------

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    std::u16string Address() {
        static const std::u16string local = u"abcxyz019._+-";
        static const std::u16string domain = u"abcmnz0189-";
        return Pick(local, 1, 8) + u"@" + Pick(domain, 1, 8) + u"." + Pick(u"jpcomorg", 2, 3);
    }

    // A link text built from pieces; markup only where the style lets it be markup.
    std::u16string Text(bool markup) {
        static const std::vector<std::u16string> plain = {
            u"Mail", u"me",   u" ",   u"  ",    u"\r\n", u"お問い合わせ", u"😀",   u"&",
            u"<",    u">",    u"a<b", u"&amp;", u"'",    u"\"",           u"x=1", u"#",
            u"%41",  u"100%", u"?"};
        static const std::vector<std::u16string> tags = {
            u"<b>太字</b>", u"<i>it</i>", u"<span class=\"c\">s</span>", u"<br>", u"&amp;"};
        std::u16string text = u"T";
        const int pieces = Below(7);
        for (int i = 0; i < pieces; ++i) {
            if (markup && Below(3) == 0) {
                text += tags[Below(int(tags.size()))];
                continue;
            }
            // A "<" of a plain piece would open a tag with the pieces after it
            // (a line break inside it takes no break tag), so markup texts
            // take their tags from the tag pieces only.
            const std::u16string& piece = plain[Below(int(plain.size()))];
            if (!markup || piece.find(u'<') == std::u16string::npos)
                text += piece;
        }
        return text;
    }

    std::u16string Field() {
        static const std::vector<std::u16string> pieces = {
            u"a", u"&", u"=", u"#", u"?", u"%", u"+", u" ", u"\r\n", u"件名", u"😀", u"%20"};
        std::u16string field;
        for (int i = Below(4); i > 0; --i)
            field += pieces[Below(int(pieces.size()))];
        return field;
    }

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
    std::u16string Pick(const std::u16string& from, int least, int most) {
        std::u16string out;
        for (int n = least + Below(most - least + 1); n > 0; --n)
            out += from[Below(int(from.size()))];
        return out;
    }

    std::mt19937 random_;
};

// The built tag, in the page, reads as the hand-written link: the same
// target field by field, the same text and markup.
void ExpectLooksLikePlainLink(const Request& r) {
    const std::u16string tag = MailTagBuilder::Build(r);
    const std::u16string markup = Markup(tag, r.format);
    std::string href, expectedHref;
    const std::string tree = TreeWithoutHref(markup, href);
    const std::string expected = TreeWithoutHref(PlainLink(r), expectedHref);
    EXPECT_EQ(tree, expected);
    const auto mailto = ParseMailto(href);
    ASSERT_TRUE(mailto) << href;
    EXPECT_EQ(mailto->address, Utf::ToUtf8(r.address));
    std::vector<std::pair<std::string, std::string>> fields;
    for (auto [name, value] : {std::pair{"subject", r.subject}, {"cc", r.cc}, {"body", r.body}})
        if (!value.empty())
            fields.emplace_back(name, Utf::ToUtf8(Utf::WithLineBreaks(value, u"\r\n")));
    EXPECT_EQ(mailto->fields, fields);
    // Behind the decoys the address is out of a decoding harvester's reach,
    // where the address search takes it whole (it stops at a "+", for one).
    if (HasHiddenDecoys(r.format) &&
        cSearchMA().SearchMailAddress(r.address) == r.address + u"\r\n")
        EXPECT_EQ(HiddenDecoysRead::Harvested(tag).count(Utf::ToUtf8(r.address)), 0u)
            << Utf::ToUtf8(tag);
}

std::string Describe(const Request& r) {
    return "style " + std::to_string(int(r.style)) + ", format " + std::to_string(r.format) +
           ", address " + Utf::ToUtf8(r.address) + ", text \"" + Utf::ToUtf8(r.text) +
           "\", subject \"" + Utf::ToUtf8(r.subject) + "\"";
}

Request Link(const char16_t* address, Style style, const char16_t* text, int format = 0) {
    Request r;
    r.address = address;
    r.style = style;
    r.text = text;
    r.format = format;
    return r;
}

// Generated links of the formats, each style, with and without fields.
void ExpectGeneratedLinksLookPlain(std::uint32_t seed, std::initializer_list<int> formats) {
    Generator generate(seed);
    for (int round = 0; round < 40; ++round) {
        for (const int format : formats) {
            for (Style style : {Style::Address, Style::PlainText, Style::HtmlText}) {
                Request r;
                r.address = generate.Address();
                r.style = style;
                r.format = format;
                if (style != Style::Address)
                    r.text = generate.Text(style == Style::HtmlText);
                if (generate.Below(2) == 0) {
                    r.subject = generate.Field();
                    r.cc = generate.Below(2) ? generate.Address() : u"";
                    r.body = generate.Field();
                }
                SCOPED_TRACE(Describe(r));
                ExpectLooksLikePlainLink(r);
            }
        }
    }
}

TEST(MailTagBuilder, EveryFormatAndStyleReadsAsThePlainLink) {
    coretest::TemporarySettings settings;
    const Random::FixedSeed seed(7);
    ExpectGeneratedLinksLookPlain(20261225, {0, 1, 2, 3, 4});
    ExpectGeneratedLinksLookPlain(20270102, {6, 7});
}

TEST(MailTagBuilder, PlainTextIsConvertedOnlyInThePageForms) {
    coretest::TemporarySettings settings;
    Request r = Link(u"a@b.jp", Style::PlainText, u"x<y");
    for (int format = 0; format <= 2; ++format) {
        r.format = format;
        const std::u16string tag = MailTagBuilder::Build(r);
        EXPECT_EQ(tag.find(u"x<y"), std::u16string::npos) << format;
        EXPECT_TRUE(tag.ends_with(u"</a>")) << format;
    }
    r.format = 3;
    // The characters-unchanged script writes the tag as it is, quotes made single.
    EXPECT_TRUE(EngineTest::JoinDocumentWrites(MailTagBuilder::Build(r)).ends_with(u"'>x<y</a>"));
    // The HTML-text style keeps its tags in every form.
    r = Link(u"a@b.jp", Style::HtmlText, u"<b>x</b>");
    EXPECT_NE(MailTagBuilder::Build(r).find(u"<b>"), std::u16string::npos);
}

TEST(MailTagBuilder, WithoutFieldsTheTargetIsTheAddressAsTyped) {
    Request r;
    r.address = u" A@B.jp";
    EXPECT_EQ(MailTagBuilder::Target(r), u" A@B.jp");
    r.body = u"x";
    EXPECT_EQ(MailTagBuilder::Target(r), u" A@B.jp?body=x");
    r.subject = u"s";
    r.cc = u"c@d.jp";
    EXPECT_EQ(MailTagBuilder::Target(r), u" A@B.jp?subject=s&cc=c%40d.jp&body=x");
}

TEST(MailTagBuilder, LookAlikesReachTheShownAddressButNeverTheTarget) {
    coretest::TemporarySettings settings("[Setting.OCR]\nConvertDataType=1\n");
    const Random::FixedSeed seed(11);
    for (const int format : Formats) {
        Request r = Link(u"info@example.jp", Style::Address, u"", format);
        r.ocr = true;
        r.subject = u"件名 & more";
        const std::u16string tag = MailTagBuilder::Build(r);
        const std::u16string markup = Markup(tag, format);
        std::string href;
        const std::string tree = TreeWithoutHref(markup, href);
        EXPECT_EQ(tree.find("\"info@example.jp\""), std::string::npos) << tree;
        const auto mailto = ParseMailto(href);
        ASSERT_TRUE(mailto) << format;
        EXPECT_EQ(mailto->address, "info@example.jp") << format;
        ASSERT_EQ(mailto->fields.size(), 1u);
        EXPECT_EQ(mailto->fields[0].second, "件名 & more");
    }
}

// The shown text of every style and format with the look-alike step: each
// character encoded once, so no reference shows as text.
TEST(MailTagBuilder, LookAlikesShowAsCharactersInEveryFormatAndStyle) {
    coretest::TemporarySettings settings("[Setting.OCR]\nConvertDataType=1\n");
    const struct {
        Style style;
        const char16_t* text;
    } styles[] = {{Style::Address, u""},
                  {Style::PlainText, u"Mail info@example.jp & <co>"},
                  {Style::HtmlText, u"Mail <b>info@example.jp</b> &amp; &lt;co&gt;"}};
    for (int seed = 1; seed <= 5; ++seed) {
        const Random::FixedSeed fixed(seed);
        for (const int format : Formats) {
            for (const auto& [style, text] : styles) {
                Request r = Link(u"info@example.jp", style, text, format);
                r.ocr = true;
                SCOPED_TRACE(Describe(r));
                const std::u16string tag = MailTagBuilder::Build(r);
                const std::u16string markup = Markup(tag, format);
                std::string href;
                const std::string tree = TreeWithoutHref(markup, href);
                EXPECT_EQ(tree.find("&#"), std::string::npos) << tree;
                EXPECT_EQ(tree.find("info@example.jp"), std::string::npos) << tree;
                // Plain text in the script forms is written as typed, markup and all.
                if (style == Style::HtmlText || (style == Style::PlainText && format <= 2))
                    EXPECT_NE(tree.find("& <co>"), std::string::npos) << tree;
            }
        }
    }
}

struct FieldCase {
    const char16_t* value;
    const char16_t* encoded;
};

TEST(MailTagBuilder, FieldValuesArePercentEncodedAndDecodeBackExactly) {
    const FieldCase cases[] = {
        {u"a&b=c", u"a%26b%3Dc"},
        {u"#1?", u"%231%3F"},
        {u"100% + 1", u"100%25%20%2B%201"},
        {u"line1\r\nline2\nline3\rend", u"line1%0D%0Aline2%0D%0Aline3%0D%0Aend"},
        {u"お問い合わせ", u"%E3%81%8A%E5%95%8F%E3%81%84%E5%90%88%E3%82%8F%E3%81%9B"},
        {u"😀", u"%F0%9F%98%80"},
        {u"safe-._~AZaz09", u"safe-._~AZaz09"},
        {u"/:@!$'()*,;", u"%2F%3A%40%21%24%27%28%29%2A%2C%3B"},
    };
    for (const FieldCase& c : cases) {
        const std::u16string encoded = MailTagBuilder::EncodeFieldValue(c.value);
        EXPECT_EQ(encoded, c.encoded) << Utf::ToUtf8(c.value);
        EXPECT_EQ(PercentDecoded(Utf::ToUtf8(encoded)),
                  Utf::ToUtf8(Utf::WithLineBreaks(c.value, u"\r\n")));
    }
}

// What a browser's script engine writes into the page: the script run by
// node with a document whose write appends to the page.
std::optional<std::u16string> RunScript(const std::u16string& tag) {
    const std::size_t open = tag.find(u'>') + 1;
    const std::size_t close = tag.rfind(u"</script>");
    const auto written = coretest::ScriptWrites(Utf::ToUtf8(tag.substr(open, close - open)));
    if (!written)
        return std::nullopt;
    return Utf::FromUtf8(*written);
}

TEST(MailTagBuilder, TheScriptFormsWriteTheMarkupWhenRun) {
    const coretest::TempFolder folder;
    if (std::system(("node --version >" + folder.File("version") + " 2>&1").c_str()) != 0)
        GTEST_SKIP() << "node is not installed (scripts/setup installs it)";
    coretest::TemporarySettings settings;
    Generator generate(4711);
    const Random::FixedSeed seed(3);
    for (int round = 0; round < 6; ++round) {
        for (int format : {3, 4}) {
            Request r = Link(u"", Style::HtmlText, u"", format);
            r.address = generate.Address();
            r.text = generate.Text(true);
            r.subject = generate.Field();
            SCOPED_TRACE(Describe(r));
            const std::u16string tag = MailTagBuilder::Build(r);
            const auto written = RunScript(tag);
            ASSERT_TRUE(written);
            EXPECT_EQ(*written, EngineTest::JoinDocumentWrites(tag));
        }
    }
}

} // namespace
