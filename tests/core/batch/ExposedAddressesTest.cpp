#include "core/batch/ExposedAddresses.h"

#include "core/batch/HtmlPlaces.h"
#include "core/ocr/cSearchMA.h"
#include "core/text/Utf.h"
#include "tests/support/PiecePages.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using RiskCheck::Protection;

// What a decoding harvester reads is weak, what a plain search reads none.
TEST(ExposedAddresses, GradesEachFormItsHarvesterReads) {
    const struct {
        const char16_t* page;
        const char16_t* address; // nullptr: nothing reported
        Protection protection;
        const char* where;
    } cases[] = {
        {u"<p>a@example.com</p>", u"a@example.com", Protection::None, "text"},
        {u"<p>a&#64;example.com</p>", u"a@example.com", Protection::Weak, "text"},
        {u"<p>&#97;&#x40;&#101;xample&period;com</p>", u"a@example.com", Protection::Weak, "text"},
        {u"<p>a&commat;example.com</p>", u"a@example.com", Protection::Weak, "text"},
        {u"<a href=\"mailto:a%40example.com\">x</a>", u"a@example.com", Protection::Weak,
         "link target"},
        {u"<script type=\"application/ld+json\">{\"email\": \"a\\u0040example.com\"}</script>",
         u"a@example.com", Protection::Weak, "script"},
        // The CDN's hex form: key 0x42, then each byte XORed with it.
        {u"<a href=\"/cdn-cgi/l/email-protection\" data-cfemail=\"422302273a232f322e276c212d2f\">"
         u"[email&#160;protected]</a>",
         u"a@example.com", Protection::Weak, "attribute data-cfemail"},
        {u"<a href=\"/cdn-cgi/l/email-protection#422302273a232f322e276c212d2f\">x</a>",
         u"a@example.com", Protection::Weak, "link target"},
        // A plain part of an address whose rest is encoded stays a plain finding.
        {u"<p>&#97;b@example.com</p>", u"b@example.com", Protection::None, "text"},
        {u"<p>a<b>&#64;</b>example.com</p>", nullptr, Protection::None, ""},
        {u"<p>a&amp;#64;example.com</p>", nullptr, Protection::None, ""},
        {u"<script>document.write(\"a&#64;ex\");document.write(\"ample.com\");</script>", nullptr,
         Protection::None, ""},
        {u"<!--email_off--><p>a@example.com a&#64;example.org</p><!--/email_off-->", nullptr,
         Protection::None, ""},
        {u"<!-- email_off --><p>a@example.com</p><!-- /email_off --><p>b&#64;example.com</p>",
         u"b@example.com", Protection::Weak, "text"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const std::vector<RiskCheck::Exposed> found = RiskCheck::ExposedAddresses(cases[i].page);
        if (!cases[i].address) {
            EXPECT_TRUE(found.empty()) << Utf::ToUtf8(found[0].address);
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].address, cases[i].address);
        EXPECT_EQ(found[0].protection, cases[i].protection);
        EXPECT_EQ(found[0].where, cases[i].where);
    }
}

std::vector<std::vector<std::string>> CorpusRows(const char* name) {
    std::ifstream file(std::string(VENTLE_SOURCE_DIR) + "/tests/fixtures/check/" + name);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// Real addresses and names that only hold an "@", each in its place in a
// page: every address is found, and next to no name is taken for one.
TEST(ExposedAddresses, CorpusPrecisionAndRecall) {
    const auto addresses = CorpusRows("addresses.tsv");
    const auto others = CorpusRows("non-addresses.tsv");
    ASSERT_GE(addresses.size(), 200u);
    ASSERT_GE(others.size(), 200u);
    std::size_t found = 0, missed = 0, false_reports = 0;
    for (const auto& row : addresses) {
        ASSERT_EQ(row.size(), 3u);
        const auto exposed = RiskCheck::ExposedAddresses(Utf::FromUtf8(row[1] + "\n"));
        const bool hit = std::any_of(exposed.begin(), exposed.end(), [&](const auto& e) {
            return e.address == Utf::FromUtf8(row[2]);
        });
        (hit ? found : missed)++;
        EXPECT_TRUE(hit) << row[0] << ": " << row[1];
    }
    for (const auto& row : others) {
        const auto exposed = RiskCheck::ExposedAddresses(Utf::FromUtf8(row[1] + "\n"));
        if (!exposed.empty()) {
            ++false_reports;
            std::printf("false report %s in %s: %s\n", Utf::ToUtf8(exposed[0].address).c_str(),
                        row[0].c_str(), row[1].c_str());
        }
    }
    const double precision =
        static_cast<double>(found) / static_cast<double>(found + false_reports);
    const double recall = static_cast<double>(found) / static_cast<double>(found + missed);
    std::printf("corpus: %zu addresses, %zu non-addresses; precision %.2f %%, recall %.2f %%\n",
                addresses.size(), others.size(), precision * 100, recall * 100);
    EXPECT_GE(precision, 0.99);
    EXPECT_EQ(recall, 1.0);
}

// Whether encoding can reach an address of the page decides whether the
// whole-page encoding of a folder run touches it.
TEST(HoldsReachableAddress, OnlyAddressesOutsideScriptsStylesAndTagsCount) {
    const struct {
        const char16_t* page;
        bool reachable;
    } cases[] = {
        {u"<p>a@example.com</p>", true},
        {u"<p title=\"a@example.com\">x</p>", true}, // the first address's tag is still open at it
        {u"<!-- a@example.com -->", true},
        {u"<!DOCTYPE html SYSTEM \"a@example.com\">", true},
        {u"<div a@example.com>x</div>", false},
        {u"<script>var a = 'a@example.com';</script><style>b@example.com</style>", false},
        {u"<!-- a@example.com --><p>b@example.com</p>", true},
        {u"<p>no address, only an @ sign</p>", false},
        {u"<p>&#97;&#64;example.com</p>", false},
        // Places decided by the page's last region, read after all others.
        {u"a@example.com", true},
        {u"<script>a@example.com</script>b@example.com", true},
        {u"<p title=a@example.com>x</p><style>b@example.com", true},
        {u"<p>x</p><style>a@example.com</style><script>b@example.com", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(RiskCheck::HoldsReachableAddress(cases[i].page), cases[i].reachable)
            << "case " << i;
}

// The question asked of the whole page: whether any address found stands,
// by the places of the whole page, outside raw text or markup.
bool ReachableInWholePage(const std::u16string& page) {
    const std::vector<HtmlPlaces::Region> regions = HtmlPlaces::Split(page);
    const std::u16string found = cSearchMA().SearchMailAddress(page);
    std::size_t from = 0;
    for (std::size_t line = 0; line < found.size();) {
        const std::size_t end = found.find(u"\r\n", line);
        const std::u16string address = found.substr(line, end - line);
        line = end + 2;
        const std::size_t start = page.find(address, from);
        from = start + address.size();
        const HtmlPlaces::Region* region = HtmlPlaces::Holding(regions, start, from);
        if (region && region->kind != HtmlPlaces::Kind::Raw &&
            region->kind != HtmlPlaces::Kind::Markup)
            return true;
    }
    return false;
}

// The answer is found from a part of the page where it can be: it must be
// the answer of the whole page.
TEST(HoldsReachableAddress, AnswersAsTheWholePageDoes) {
    std::mt19937 random(61);
    for (int round = 0; round < 3000; ++round) {
        const std::u16string page = testpages::RandomPage(random);
        EXPECT_EQ(RiskCheck::HoldsReachableAddress(page), ReachableInWholePage(page))
            << Utf::ToUtf8(page);
    }
    // The check corpus: addresses and names in every place a page puts them.
    for (const char* corpus : {"addresses.tsv", "non-addresses.tsv"})
        for (const auto& row : CorpusRows(corpus)) {
            const std::u16string page = Utf::FromUtf8(row[1] + "\n");
            EXPECT_EQ(RiskCheck::HoldsReachableAddress(page), ReachableInWholePage(page)) << row[1];
        }
}

// Every field of the findings, one line each, for a comparison that shows
// where two lists part.
std::string Listed(const std::vector<RiskCheck::Exposed>& found) {
    std::string list;
    for (const RiskCheck::Exposed& e : found)
        list += Utf::ToUtf8(e.address) + " " + std::to_string(e.offset) + "-" +
                std::to_string(e.end) + " " + std::to_string(e.line) + ":" +
                std::to_string(e.column) + " " + e.where + " " +
                RiskCheck::ProtectionName(e.protection) + "\n";
    return list;
}

// Read from the bytes, the plain findings are those of the whole parse; a
// page the bytes cannot answer alone is declined.
TEST(PlainExposedInUtf8, FindsWhatTheWholeParseFinds) {
    const struct {
        std::string page;
        bool answered;
    } cases[] = {
        {"<p>a@example.com</p>\r\n<a href=\"mailto:b@example.com\">\xE6\x97\xA5 c@example.com</a>",
         true},
        {"<p>&ampx@example.com &#65x@example.com</p>", true},
        {"<!--x@example.com--><!x@example.com><?x@example.com?></x@example.com>", true},
        {"<a b=c=\"x@example.com>\">d@example.com", true},
        {"<script>'<!--<script>a@example.com</script>b@example.com'</script>c@example.com", true},
        {"<title>a@example.com &amp; b@example.com</title><textarea>c@example.com", true},
        {"\xF0\x9F\x98\x80 a@example.com\r\xF0\x9F\x98\x80\rb@example.com\n@h@example.social",
         true},
        {"<p title='a@example.com", true},
        {"<svg><title>a@example.com</title></svg>", false},
        {"<MATH></MATH><p>a@example.com", false},
        {"<p>a@example.com</p><svg>", true},
        {"<!-- Ventlecraft: ignore --><p>a@example.com</p>", false},
        {"<!--EMAIL_OFF--><p>a@example.com</p>", false},
        {"<p>a@example.com \xFF</p>", false},
    };
    for (const auto& [page, answered] : cases) {
        SCOPED_TRACE(page);
        const auto fast = RiskCheck::PlainExposedInUtf8(page);
        ASSERT_EQ(fast.has_value(), answered);
        if (fast)
            EXPECT_EQ(Listed(*fast),
                      Listed(RiskCheck::ExposedAddresses(Utf::FromUtf8(page), true)));
    }
    // The check corpus, read from its bytes.
    for (const char* corpus : {"addresses.tsv", "non-addresses.tsv"})
        for (const auto& row : CorpusRows(corpus)) {
            const std::string page = row[1] + "\n";
            if (const auto fast = RiskCheck::PlainExposedInUtf8(page))
                EXPECT_EQ(Listed(*fast),
                          Listed(RiskCheck::ExposedAddresses(Utf::FromUtf8(page), true)))
                    << page;
        }
    // Random pages, with pieces that run into an address and characters
    // of other widths between them.
    const char16_t* const more[] = {u"&ampx@y.jp", u"<!--x@y.jp-->", u"\u65E5@x.jp ",
                                    u"\U0001F600", u"@h@x.social",   u"\r",
                                    u"<p x=\"",    u"<plaintext>"};
    std::mt19937 random(24);
    for (int round = 0; round < 3000; ++round) {
        std::u16string page = testpages::RandomStatePage(random);
        for (int i = std::uniform_int_distribution<int>(0, 4)(random); i > 0; --i)
            page.insert(
                std::uniform_int_distribution<std::size_t>(0, page.size())(random),
                more[std::uniform_int_distribution<std::size_t>(0, std::size(more) - 1)(random)]);
        const std::string bytes = Utf::ToUtf8(page);
        if (const auto fast = RiskCheck::PlainExposedInUtf8(bytes))
            EXPECT_EQ(Listed(*fast),
                      Listed(RiskCheck::ExposedAddresses(Utf::FromUtf8(bytes), true)))
                << bytes;
    }
}

// A page read in blocks: whatever stands where a block ends, a byte that is
// no UTF-8 or a marker's word declines the page, and every place is counted
// as the whole parse counts it.
TEST(PlainExposedInUtf8, ReadsEveryByteOfALongPage) {
    std::string page;
    for (int i = 0; i < 5; ++i)
        page += "<p class=\"x\">\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 a@example.com</p>\r\n"
                "<pre>\rb@example.jp</pre><!-- c --> <title>d@example.jp</title>\n";
    const auto holdsMarker = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text.find("email_off") != text.npos || text.find("ventlecraft:") != text.npos;
    };
    for (const std::string inserted : {"\xFF", "\xE6\x97", "\xED\xA0\x80", "<!--EMAIL_off-->",
                                       "Ventlecraft: ", "\r", "\n", "<script>x</script>", "<Table>",
                                       "\xF0\x9F\x98\x80"
                                       "e@example.jp"}) {
        for (std::size_t at = 0; at <= page.size(); ++at) {
            std::string changed = page;
            changed.insert(at, inserted);
            const auto fast = RiskCheck::PlainExposedInUtf8(changed);
            ASSERT_EQ(fast.has_value(), Utf::IsUtf8(changed) && !holdsMarker(changed)) << changed;
            if (fast)
                ASSERT_EQ(Listed(*fast),
                          Listed(RiskCheck::ExposedAddresses(Utf::FromUtf8(changed), true)))
                    << changed;
        }
    }
}

// Far from the last address the walk is taken up near the next one: a tag
// that opens raw text on the way, wherever it stands in the blocks the page
// is read in, still holds the address it holds in the whole parse.
TEST(PlainExposedInUtf8, TellsRawTextOpenedFarBeforeAnAddress) {
    std::string filler;
    while (filler.size() < 1500)
        filler += "<p>Text \xE6\x97\xA5 &amp; more</p>\n";
    for (const std::string opener : {"<script>", "<SCRIPT type=x>", "<Title>", "<textarea>",
                                     "<style>", "<xmp>", "<iframe>", "<noembed>"}) {
        // The tag stands at every place in a block of the pass that reads
        // on from the first address, and the page at every alignment.
        for (std::size_t shift = 0; shift < 40; ++shift) {
            const std::string closer =
                "</" + opener.substr(1, opener.find_first_of(" >") - 1) + ">";
            const std::string page = std::string(shift * 7 % 40, ' ') + "a@example.com " + filler +
                                     std::string(shift, ' ') + opener + filler + "b@example.com " +
                                     filler + closer + "c@example.com";
            SCOPED_TRACE(opener + " after " + std::to_string(shift));
            const auto fast = RiskCheck::PlainExposedInUtf8(page);
            ASSERT_TRUE(fast.has_value());
            EXPECT_EQ(Listed(*fast),
                      Listed(RiskCheck::ExposedAddresses(Utf::FromUtf8(page), true)));
        }
    }
}

TEST(DroppedLeadingLines, CountsTheEmptyLinesReadTextFileDrops) {
    EXPECT_EQ(RiskCheck::DroppedLeadingLines("\r\n\n\r<p>"), 3u);
    EXPECT_EQ(RiskCheck::DroppedLeadingLines("\xEF\xBB\xBF\n<p>"), 1u);
    EXPECT_EQ(RiskCheck::DroppedLeadingLines(std::string("\xFF\xFE\n\0", 4)), 0u);
    EXPECT_EQ(RiskCheck::DroppedLeadingLines(" \n<p>"), 0u);
}

} // namespace
