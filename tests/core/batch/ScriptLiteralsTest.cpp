#include "core/batch/RiskCheck.h"
#include "core/text/Utf.h"
#include "tests/support/ScriptWrites.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using RiskCheck::Entry;

// What the script of a page writes with document.write when node runs it.
std::optional<std::string> Written(const std::u16string& page) {
    const std::size_t open = page.find(u'>') + 1;
    const std::size_t close = page.rfind(u"</");
    return coretest::ScriptWrites(Utf::ToUtf8(page.substr(open, close - open)));
}

bool HaveNode() {
    const coretest::TempFolder folder;
    return std::system(("node --version >" + folder.File("version") + " 2>&1").c_str()) == 0;
}

std::u16string Repaired(const std::u16string& page, const std::vector<Entry>& entries,
                        RiskCheck::Method method) {
    std::mt19937 random(5);
    RiskCheck::RepairOptions options;
    options.method = method;
    return RiskCheck::Repair(page, entries, options, random);
}

TEST(ScriptAddresses, ALiteralOrCommentOfAScriptLosesItsAtSignAndKeepsItsValue) {
    struct Case {
        std::u16string page;
        bool repairable;
        bool run; // node runs it
    };
    const Case cases[] = {
        {u"<script>var s = \"a@x.jp\"; document.write(s);</script>", true, true},
        {u"<script>document.write('to: a@x.jp');</script>", true, true},
        {u"<script>document.write(`${1 + 1} a@x.jp`);</script>", true, true},
        {u"<script>function f(o) { return o.a; }\ndocument.write(`${f({a: \"a@x.jp\"})}!`);"
         u"</script>",
         true, true},
        {u"<script>// mail a@x.jp\ndocument.write(\"x\");</script>", true, true},
        {u"<script><!-- a@x.jp\ndocument.write(\"x\");</script>", true, true},
        {u"<script>/* a@x.jp */ document.write(1 / 2 + \"a@x.jp\");</script>", true, true},
        {u"<SCRIPT Type = \" Text/JavaScript \">document.write(\"a@x.jp\")</SCRIPT>", true, true},
        {u"<script type=\"application/ld+json\">{\"email\": \"a@x.jp\"}</script>", true, false},
        {u"<script>document.write(/a@x.jp/.source);</script>", false, false},
        {u"<script>document.write(String.raw`a@x.jp`);</script>", false, false},
        {u"<script>var x = a@x.jp;</script>", false, false},
        {u"<script type=\"text/template\"><p title=\"a@x.jp\"></p></script>", false, false},
        {u"<style>p::after { content: \"a@x.jp\" }</style>", false, false},
    };
    const bool node = HaveNode();
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf::ToUtf8(c.page));
        const std::vector<Entry> entries = RiskCheck::Scan(c.page);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].Checked, c.repairable);
        EXPECT_EQ(entries[0].BeyondRepair, !c.repairable);
        for (const auto method : {RiskCheck::Method::Normal, RiskCheck::Method::Script}) {
            std::vector<Entry> asked = entries;
            asked[0].Checked = true;
            const std::u16string repaired = Repaired(c.page, asked, method);
            EXPECT_EQ(repaired.find(u"a@x.jp") == repaired.npos, c.repairable)
                << Utf::ToUtf8(repaired);
            EXPECT_EQ(RiskCheck::StillPlain(repaired, entries).size(), c.repairable ? 0u : 1u);
            if (!c.repairable)
                EXPECT_EQ(repaired, c.page);
            if (c.run && node) {
                const auto before = Written(c.page);
                ASSERT_TRUE(before);
                EXPECT_EQ(Written(repaired), before);
            }
        }
    }
}

TEST(ScriptAddresses, TheFinishListNamesOnlyWhatWasToBeProtected) {
    // A checked address left plain, one the user unchecked and one beyond repair.
    const std::u16string page = u"<p>a@x.jp b@x.jp</p><script>x = c@x.jp;</script>";
    std::vector<Entry> entries = RiskCheck::Scan(page);
    ASSERT_EQ(entries.size(), 3u);
    entries[1].Checked = false;
    EXPECT_EQ(RiskCheck::StillPlain(page, entries),
              (std::vector<std::u16string>{u"a@x.jp", u"c@x.jp"}));
}

} // namespace
