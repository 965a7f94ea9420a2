#include "core/batch/CheckReports.h"
#include "tests/support/CliTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

using clitest::Program;
using clitest::ReadBytes;
using clitest::WriteBytes;

namespace {

std::string Fingerprint(const std::string& path, const char16_t* address,
                        const char* where = "text", std::size_t occurrence = 0) {
    RiskCheck::Exposed exposed;
    exposed.address = address;
    exposed.where = where;
    return CheckReports::Fingerprint(path, exposed, occurrence);
}

struct Page {
    const char* name;
    const char* html;
    // The report lines for a page called page.html.
    const char* report;
};

// One exposed address in each place, and the forms that are not exposures.
const Page Pages[] = {
    {"text", "<p>Write to info@example.com today</p>\n",
     "page.html:1:13: info@example.com (where: text)\n"},
    {"link target with header fields",
     "<p>\n<a href=\"mailto:a@example.com?cc=b@example.org&amp;subject=Hi\">mail</a></p>\n",
     "page.html:2:17: a@example.com (where: link target)\n"
     "page.html:2:34: b@example.org (where: link target)\n"},
    {"attribute", "<img src=x.png alt=\"me@example.com\">\n",
     "page.html:1:21: me@example.com (where: attribute alt)\n"},
    {"unquoted attribute", "<div data-mail=me@example.com></div>\n",
     "page.html:1:16: me@example.com (where: attribute data-mail)\n"},
    {"comment", "<!-- owner: root@example.com -->\n",
     "page.html:1:13: root@example.com (where: comment)\n"},
    {"script", "<script>\nvar m = 'js@example.com';\n</script>\n",
     "page.html:2:10: js@example.com (where: script)\n"},
    {"style", "<style>/* css@example.com */</style>\n",
     "page.html:1:11: css@example.com (where: style)\n"},
    {"title", "<title>t@example.com</title>\n", "page.html:1:8: t@example.com (where: text)\n"},
    {"columns count characters, lines CR LF and leading empty lines",
     "\r\n\r\n<p>日本語 x@example.com</p>\r\n", "page.html:3:8: x@example.com (where: text)\n"},
    {"lines ended by CR alone", "<p>\r\r<b>\rx@example.com</b></p>\r",
     "page.html:4:1: x@example.com (where: text)\n"},
    {"a UTF-8 signature before empty lines", "\xEF\xBB\xBF\n\n<p>x@example.com</p>\n",
     "page.html:3:4: x@example.com (where: text)\n"},
    {"split by markup", "<p>info<span>@</span>example.com, info@<b>example.com</b></p>\n", ""},
    {"decimal references", "<p>&#105;&#110;&#102;&#111;&#64;&#101;x.com</p>\n", ""},
    {"hexadecimal references", "<p>info&#x40;example.com</p>\n", ""},
    {"named reference", "<p>info&commat;example.com</p>\n", ""},
    {"percent form", "<a href=\"mailto:info%40example.com\">x</a>\n", ""},
    {"script form",
     "<script type=\"text/javascript\">\r\n<!--\r\ndocument.write(\"inf\");\r\n"
     "document.write(\"o&#64;ex\");\r\ndocument.write(\"ample.com\");\r\n//-->\r\n</script>\n",
     ""},
    {"ignore before an element",
     "<!-- ventlecraft: ignore -->\n<p>Press: <a href=\"mailto:press@example.com\">"
     "press@example.com</a></p>\n<p>other@example.com</p>\n",
     "page.html:3:4: other@example.com (where: text)\n"},
    {"ignore before a void element",
     "<!--ventlecraft:ignore--><img alt=\"a@example.com\">"
     "<img alt=\"b@example.com\">\n",
     "page.html:1:61: b@example.com (where: attribute alt)\n"},
    {"ignore start and end",
     "<!-- Ventlecraft: ignore-start --><p>a@example.com</p><p>b@example.com</p>"
     "<!-- ventlecraft: ignore-end -->c@example.com\n",
     "page.html:1:107: c@example.com (where: text)\n"},
    {"ignore the file", "<!-- ventlecraft: ignore-file -->\n<p>a@example.com</p>\n", ""},
    {"the CDN's markers", "<!--email_off--><p>a@example.com</p><!--/email_off-->b@example.com\n",
     "page.html:1:54: b@example.com (where: text)\n"},
    {"names that only hold an @",
     "<img src=\"logo@2x.png\"><p>npm i @scope/pkg@1.2.3 and Tetr@pod</p>\n", ""},
    {"a handle's address", "<p>Follow @alice@example.social</p>\n",
     "page.html:1:12: alice@example.social (where: text)\n"},
    {"ignore the file from its end", "<p>a@example.com</p>\n<!-- VentleCraft: Ignore-File -->\n",
     ""},
    {"a marker's word that is no marker",
     "<p>a@example.com</p>\n<p>ignore-file</p>\n<!-- ignore-file -->\n",
     "page.html:1:4: a@example.com (where: text)\n"},
};

TEST(CliCheck, ReportsEachPlaceAsCompilersDoAndPassesOverProtectedForms) {
    Program program;
    for (const Page& page : Pages) {
        SCOPED_TRACE(page.name);
        WriteBytes(program.File("page.html"), page.html);
        const auto run = program({"--check", "page.html"});
        EXPECT_EQ(run.out, page.report);
        EXPECT_EQ(run.exitCode, *page.report ? 1 : 0);
        EXPECT_EQ(run.err, "");
    }
}

// A page that is not UTF-8 is read as ReadTextFile reads it, with the same
// line numbers; one that does not decode is a file error.
TEST(CliCheck, PagesInOtherEncodingsAndPagesThatDoNotDecode) {
    Program program;
    WriteBytes(program.File("utf16.html"),
               std::string("\xFF\xFE\n\0<\0p\0>\0a\0@\0b\0.\0j\0p\0", 22));
    WriteBytes(program.File("bad.html"), "<p>a@b.jp \xE3\x81</p>\n");
    const auto utf16 = program({"--check", "utf16.html"});
    EXPECT_EQ(utf16.out, "utf16.html:2:4: a@b.jp (where: text)\n");
    EXPECT_EQ(utf16.exitCode, 1);
    const auto bad = program({"--check", "bad.html"});
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("Ventle: bad.html: "), std::string::npos) << bad.err;
}

TEST(CliCheck, TheOutputOfEveryAddressFormIsClean) {
    Program program;
    const std::string page = "<html><head><title>x@example.com</title></head><body>\n"
                             "<p>Mail <a href=\"mailto:x@example.com\">x@example.com</a>"
                             " <img alt=\"x@example.com\"> or y@example.org.</p>\n"
                             "<textarea>x@example.com</textarea><!-- y@example.org -->\n"
                             "</body></html>\n";
    WriteBytes(program.File("in.html"), page);
    for (const char* type : {"0", "1", "2", "3", "4", "5"})
        for (const char* hex : {"0", "1", "2", "3"}) {
            SCOPED_TRACE(std::string("encode type ") + type + ", hex code " + hex);
            const auto encode =
                program({"/E", "in.html", "out.html", "--encode-type", type, "--hex-code", hex});
            ASSERT_EQ(encode.exitCode, 0) << encode.err;
            const auto check = program({"--check", "out.html"});
            EXPECT_EQ(check.exitCode, 0) << check.out;
        }
}

TEST(CliCheck, FoldersJsonAndExitStatus) {
    Program program;
    const auto& root = program.Folder().Path();
    std::filesystem::create_directories(root / "site/docs");
    std::filesystem::create_directories(root / "site/.cache");
    WriteBytes(program.File("site/index.html"), "<p>a@example.com</p>\n");
    WriteBytes(program.File("site/docs/guide.htm"), "<p>say \"hi\" b@example.com</p>\n");
    WriteBytes(program.File("site/docs/notes.txt"), "c@example.com\n");
    WriteBytes(program.File("site/.cache/old.html"), "<p>d@example.com</p>\n");
    WriteBytes(program.File("site/clean.xhtml"), "<p>nothing here</p>\n");

    const auto text = program({"--check", "site"});
    EXPECT_EQ(text.out, "site/docs/guide.htm:1:13: b@example.com (where: text)\n"
                        "site/index.html:1:4: a@example.com (where: text)\n");
    EXPECT_EQ(text.exitCode, 1);

    const auto json = program({"--check", "--format", "json", "site", "--exclude", "docs"});
    EXPECT_EQ(json.out, "{\n  \"findings\": [\n"
                        "    {\"path\": \"site/index.html\", \"line\": 1, \"column\": 4, "
                        "\"address\": \"a@example.com\", \"where\": \"text\", "
                        "\"protection\": \"none\", \"fingerprint\": \"" +
                            Fingerprint("site/index.html", u"a@example.com") +
                            "\"}\n  ],\n"
                            "  \"errors\": [],\n  \"files\": 2,\n  \"exposed\": 1\n}\n");
    EXPECT_EQ(json.exitCode, 1);

    EXPECT_EQ(program({"--check", "site/clean.xhtml"}).exitCode, 0);
    const auto hidden = program({"--check", "site", "--hidden", "--include", "*.txt"});
    EXPECT_NE(hidden.out.find("site/.cache/old.html:1:4: d@example.com"), std::string::npos);
    EXPECT_NE(hidden.out.find("site/docs/notes.txt:1:1: c@example.com"), std::string::npos);

    const auto missing = program({"--check", "site/index.html", "gone.html"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Ventle: gone.html: "), std::string::npos) << missing.err;
    EXPECT_NE(missing.out.find("a@example.com"), std::string::npos);

    for (const std::vector<std::string>& usage : {std::vector<std::string>{"--check"},
                                                  {"--check", "--format", "xml", "site"},
                                                  {"--check", "--colour", "site"}}) {
        const auto run = program(usage);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("Ventle: "), std::string::npos);
    }
}

// Weak forms are findings only below the minimum asked for.
TEST(CliCheck, MinimumProtection) {
    Program program;
    WriteBytes(program.File("weak.html"), "<p>a&#64;example.com</p>\n");
    WriteBytes(program.File("plain.html"), "<p>b@example.com</p>\n");
    EXPECT_EQ(program({"--check", "weak.html"}).exitCode, 0);
    const auto strong = program({"--check", "--min-protection", "strong", "weak.html"});
    EXPECT_EQ(strong.out, "weak.html:1:4: a@example.com (where: text; protection: weak)\n");
    EXPECT_EQ(strong.exitCode, 1);
    EXPECT_EQ(program({"--check", "--min-protection", "none", "plain.html"}).exitCode, 0);
    EXPECT_EQ(program({"--check", "--min-protection", "good", "plain.html"}).exitCode, 2);
}

QJsonDocument ParsedJson(const std::string& text) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document;
}

// A site with a plain and a weak finding, in a folder named with a blank
// and a comma, which the formats must carry intact.
struct CiSite {
    Program program;
    CiSite() {
        std::filesystem::create_directories(program.Folder().Path() / "my site");
        WriteBytes(program.File("my site/a,b.html"),
                   "<p>a@example.com</p>\n<p>b&#64;example.org</p>\n");
    }
    clitest::Run Check(const char* format) const {
        return program({"--check", "--min-protection", "strong", "--format", format, "my site"});
    }
};

TEST(CliCheck, GithubAndGitlabFormats) {
    const CiSite site;
    const auto github = site.Check("github");
    EXPECT_EQ(github.exitCode, 1);
    const std::regex line(R"(::(error|warning) file=([^,]+),line=(\d+),col=(\d+),title=\w+::(.+))");
    std::smatch match;
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < github.out.size();) {
        const std::size_t end = github.out.find('\n', at);
        const std::string text = github.out.substr(at, end - at);
        at = end + 1;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        fields.push_back(match[1].str() + " " + match[2].str() + " " + match[3].str() + ":" +
                         match[4].str());
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"error my site/a%2Cb.html 1:4",
                                                "warning my site/a%2Cb.html 2:4"}));

    const auto gitlab = site.Check("gitlab");
    EXPECT_EQ(gitlab.exitCode, 1);
    const QJsonArray issues = ParsedJson(gitlab.out).array();
    ASSERT_EQ(issues.size(), 2);
    const QJsonObject first = issues[0].toObject();
    EXPECT_EQ(first["severity"].toString(), "major");
    EXPECT_EQ(first["location"]["path"].toString(), "my site/a,b.html");
    EXPECT_EQ(first["location"]["lines"]["begin"].toInt(), 1);
    EXPECT_EQ(first["fingerprint"].toString().toStdString(),
              Fingerprint("my site/a,b.html", u"a@example.com"));
    EXPECT_FALSE(first["description"].toString().isEmpty());
    EXPECT_FALSE(first["check_name"].toString().isEmpty());
    EXPECT_EQ(issues[1]["severity"].toString(), "minor");
    EXPECT_EQ(issues[1]["location"]["lines"]["begin"].toInt(), 2);
}

// The SARIF log as the multitool validates it, read back: one rule per
// protection level reported, relative URIs, fingerprints that do not move
// with the lines.
TEST(CliCheck, SarifValidatesAndKeepsFingerprintsAcrossLines) {
    const CiSite site;
    const auto sarif = site.Check("sarif");
    EXPECT_EQ(sarif.exitCode, 1);
    const QJsonObject run = ParsedJson(sarif.out)["runs"][0].toObject();
    const QJsonArray results = run["results"].toArray();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0]["ruleId"].toString(), "VC001");
    EXPECT_EQ(results[1]["ruleId"].toString(), "VC002");
    EXPECT_EQ(results[1]["properties"]["protection"].toString(), "weak");
    const QJsonObject location = results[1]["locations"][0]["physicalLocation"].toObject();
    EXPECT_EQ(location["artifactLocation"]["uri"].toString(), "my%20site/a%2Cb.html");
    EXPECT_EQ(location["region"]["startLine"].toInt(), 2);
    const QString fingerprint =
        results[1]["partialFingerprints"]["ventlecraftFinding/v1"].toString();

    WriteBytes(site.program.File("my site/a,b.html"),
               "<h1>News</h1>\n<p>a@example.com</p>\n<p>b&#64;example.org</p>\n");
    const QJsonArray moved = ParsedJson(site.Check("sarif").out)["runs"][0]["results"].toArray();
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[1]["locations"][0]["physicalLocation"]["region"]["startLine"].toInt(), 3);
    EXPECT_EQ(moved[1]["partialFingerprints"]["ventlecraftFinding/v1"].toString(), fingerprint);

    const std::string log = site.program.File("check.sarif");
    WriteBytes(log, site.Check("sarif").out);
    const std::string cache = std::string(VENTLE_BIN_DIR) + "/../cache/sarif-multitool";
    const std::string toolPath = site.program.File("tool.txt");
    const int installed = std::system(
        ("'" VENTLE_SOURCE_DIR "/scripts/sarif-tool' '" + cache + "' > '" + toolPath + "'")
            .c_str());
    if (WIFEXITED(installed) && WEXITSTATUS(installed) == 77)
        GTEST_SKIP() << "npm cannot reach the registry to install @microsoft/sarif-multitool";
    ASSERT_EQ(installed, 0);
    std::string tool = ReadBytes(toolPath);
    tool.erase(tool.find_last_not_of('\n') + 1);
    const std::string report = site.program.File("validation.txt");
    const int valid =
        std::system(("'" + tool + "' validate '" + log + "' -o '" +
                     site.program.File("validation.sarif") + "' > '" + report + "' 2>&1")
                        .c_str());
    const std::string said = ReadBytes(report);
    EXPECT_EQ(valid, 0) << said;
    EXPECT_EQ(said.find(": error "), std::string::npos) << said;
}

// A site adopts the check with its known exposures; only new ones fail it.
TEST(CliCheck, BaselineReportsOnlyNewFindings) {
    Program program;
    WriteBytes(program.File("index.html"), "<p>a@example.com</p>\n<p>a@example.com</p>\n");
    const auto written = program({"--check", "--write-baseline", "known.txt", "index.html"});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(program({"--check", "--baseline", "known.txt", "index.html"}).exitCode, 0);

    WriteBytes(program.File("index.html"),
               "<h1>x</h1>\n<p>a@example.com</p>\n<p>a@example.com</p>\n"
               "<p>a@example.com b@example.com</p>\n");
    const auto run = program({"--check", "--baseline", "known.txt", "index.html"});
    EXPECT_EQ(run.out, "index.html:4:4: a@example.com (where: text)\n"
                       "index.html:4:18: b@example.com (where: text)\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(program({"--check", "--baseline", "missing.txt", "index.html"}).exitCode, 2);
}

// JSON-LD data takes JSON's own escape for "@": the same value, graded weak.
TEST(CliCheck, JsonLdAddressesAreProtectedByTheirEscape) {
    Program program;
    const std::string data = R"({"@context": "https://schema.org", "email": "a@example.com"})";
    WriteBytes(program.File("in.html"),
               "<p>x</p><script type=\"application/ld+json\">" + data + "</script>\n");
    ASSERT_EQ(program({"--check", "in.html"}).exitCode, 1);
    ASSERT_EQ(program({"/E", "in.html", "out.html"}).exitCode, 0);
    EXPECT_EQ(program({"--check", "out.html"}).exitCode, 0);
    EXPECT_EQ(program({"--check", "--min-protection", "strong", "out.html"}).out,
              "out.html:1:89: a@example.com (where: script; protection: weak)\n");
    const std::string out = ReadBytes(program.File("out.html"));
    const std::size_t start = out.find('{'), end = out.rfind('}');
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(ParsedJson(out.substr(start, end + 1 - start))["email"].toString(), "a@example.com");
}

} // namespace

// File names may hold any byte but "/" and NUL: the JSON report stays valid
// and gives a name that is not UTF-8 as its bytes too, and a line break in a
// name cannot split a text finding over two lines.
TEST(CliCheck, NamesThatAreNotUtf8OrHoldALineBreak) {
    Program program;
    std::filesystem::create_directory(program.File("site"));
    WriteBytes(program.File("site/caf\xE9.html"), "<p>a@example.com</p>\n");
    WriteBytes(program.File("site/two\nlines.html"), "<p>b@example.com</p>\n");

    const auto json = program({"--check", "--format", "json", "site"});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonArray findings = ParsedJson(json.out)["findings"].toArray();
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[0]["path"].toString(), QString::fromUtf8("site/caf\uFFFD.html"));
    EXPECT_EQ(QByteArray::fromBase64(findings[0]["path_base64"].toString().toLatin1()),
              QByteArray("site/caf\xE9.html"));
    EXPECT_EQ(findings[1]["path"].toString(), "site/two\nlines.html");
    EXPECT_FALSE(findings[1].toObject().contains("path_base64"));

    const auto text = program({"--check", "site"});
    EXPECT_NE(text.out.find("site/two\\nlines.html:1:4: b@example.com (where: text)\n"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 2) << text.out;
}

// A page too large for the memory the run may use is an error of its own,
// told with its path; the memory is given back and the other pages are checked.
TEST(CliCheck, APageTooLargeForMemoryIsAFileError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space";
#endif
#endif
    Program program;
    const std::string line = "<p>" + std::string(1000, 'w') + " a@example.com</p>\n";
    std::string page;
    while (page.size() < (32U << 20))
        page += line;
    WriteBytes(program.File("big.html"), page);
    WriteBytes(program.File("small.html"), "<p>b@example.com</p>\n");
    program.SetMemoryLimit(160U << 20);
    // The strong grade decodes the page's text, which a plain check reads
    // from the bytes alone.
    const auto run = program({"--check", "--min-protection", "strong", "big.html", "small.html"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "Ventle: big.html: not enough memory\n");
    EXPECT_EQ(run.out, "small.html:1:4: b@example.com (where: text)\n");
}

// A page that is a link is served as its target: one in the folder is
// checked under the link's name, one out of it is a finding of its own, so
// an encoded site whose linked page still shows an address does not pass.
TEST(CliCheck, PagesThatAreLinksAreCheckedOrReported) {
    Program program;
    const auto& root = program.Folder().Path();
    std::filesystem::create_directories(root / "public/pages");
    std::filesystem::create_directories(root / "shared");
    WriteBytes(program.File("shared/contact.html"), "<p>c@example.com</p>\n");
    WriteBytes(program.File("public/pages/home.html"), "<p>h@example.com</p>\n");
    std::filesystem::create_symlink("../shared/contact.html", root / "public/contact.html");
    std::filesystem::create_symlink("pages/home.html", root / "public/index.html");

    ASSERT_EQ(program({"/FE", "public", "public"}).exitCode, 0);
    const auto text = program({"--check", "public"});
    EXPECT_EQ(
        text.out,
        "public/contact.html: link out of the folder to ../shared/contact.html, not checked\n");
    EXPECT_EQ(text.exitCode, 1);

    WriteBytes(program.File("public/pages/home.html"), "<p>h@example.com</p>\n");
    const auto json = program({"--check", "--format", "json", "public"});
    const QJsonArray findings = ParsedJson(json.out)["findings"].toArray();
    ASSERT_EQ(findings.size(), 3) << json.out;
    EXPECT_EQ(findings[0]["link"].toString(), "../shared/contact.html");
    EXPECT_EQ(findings[0]["where"].toString(), "link out of the folder");
    EXPECT_EQ(findings[1]["path"].toString(), "public/index.html");
    EXPECT_EQ(findings[1]["address"].toString(), "h@example.com");
    EXPECT_EQ(findings[2]["path"].toString(), "public/pages/home.html");
    EXPECT_EQ(ParsedJson(json.out)["files"].toInt(), 3);
    EXPECT_EQ(ReadBytes(program.File("shared/contact.html")), "<p>c@example.com</p>\n");
}

namespace {

// The nearest .ventlecraft.ini above a path gives the defaults; the command
// line wins.
TEST(CliCheck, ProjectFileGivesDefaultsAndTheCommandLineWins) {
    Program program;
    std::filesystem::create_directories(program.Folder().Path() / "site/blog/drafts");
    WriteBytes(program.File("site/.ventlecraft.ini"),
               "[check]\nmin-protection = strong\nexclude = drafts\nbaseline = known.txt\n"
               "[encode]\nencode-type = 2\nseed = 5\n");
    WriteBytes(program.File("site/known.txt"),
               Fingerprint("site/blog/old.html", u"o@example.com") + "\n");
    WriteBytes(program.File("site/blog/post.html"), "<p>a&#64;example.com</p>\n");
    WriteBytes(program.File("site/blog/old.html"), "<p>o@example.com</p>\n");
    WriteBytes(program.File("site/blog/drafts/new.html"), "<p>d@example.com</p>\n");

    const auto run = program({"--check", "site/blog"});
    EXPECT_EQ(run.out, "site/blog/post.html:1:4: a@example.com (where: text; protection: weak)\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(program({"--check", "--min-protection", "weak", "site/blog"}).exitCode, 0);
    EXPECT_EQ(program({"--check", "site/blog/old.html"}).exitCode, 0);
    EXPECT_EQ(program({"--check", "--exclude", "post.html", "site"}).out,
              "site/blog/drafts/new.html:1:4: d@example.com (where: text)\n");

    // The output form and the seed of a batch run come from the file too.
    const std::string page = program.File("site/blog/post.html");
    const auto encoded = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"/E", page, program.File("out.html")});
        EXPECT_EQ(program(args).exitCode, 0);
        return ReadBytes(program.File("out.html"));
    };
    WriteBytes(page, "<p>Mail a.long.address@example.com</p>\n");
    const std::string fromFile = encoded({});
    EXPECT_EQ(encoded({"--encode-type", "2", "--seed", "5"}), fromFile);
    EXPECT_NE(encoded({"--seed", "6"}), fromFile);

    WriteBytes(program.File("site/.ventlecraft.ini"), "[check]\nmin-protection = most\n");
    const auto bad = program({"--check", "site"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find(".ventlecraft.ini: min-protection"), std::string::npos) << bad.err;
}

} // namespace

namespace {

// A fix protects exactly the findings, in place, every other byte kept; a
// dry run shows it as a unified diff and writes nothing.
TEST(CliCheck, FixProtectsTheFindingsInPlaceAndReportsWhatIsLeft) {
    Program program;
    const std::string page = "\xEF\xBB\xBF<p>keep logo@2x.png</p>\r\n"
                             "<p>Mail a@example.com</p>\r\n"
                             "<!--email_off-->c@example.com<!--/email_off-->\r\n"
                             "<script>var m = 'js@example.com';</script>\r\n";
    WriteBytes(program.File("page.html"), page);
    const auto dry = program({"--check", "--fix", "--dry-run", "page.html"});
    EXPECT_EQ(dry.exitCode, 1);
    EXPECT_EQ(ReadBytes(program.File("page.html")), page);
    EXPECT_EQ(dry.out.substr(0, dry.out.find("@@")), "--- a/page.html\n+++ b/page.html\n");
    EXPECT_NE(dry.out.find("\n-<p>Mail a@example.com</p>\r\n+<p>Mail "), std::string::npos)
        << dry.out;

    const auto fixed = program({"--check", "--fix", "page.html"});
    EXPECT_EQ(fixed.out, "page.html:4:18: js@example.com (where: script)\n");
    EXPECT_EQ(fixed.exitCode, 1);
    const std::string after = ReadBytes(program.File("page.html"));
    const std::string second = after.substr(after.find("\r\n") + 2);
    EXPECT_EQ(after.substr(0, after.find("\r\n") + 2), page.substr(0, page.find("\r\n") + 2));
    EXPECT_EQ(second.substr(second.find("\r\n")), page.substr(page.find("\r\n<!--email_off")));
    EXPECT_EQ(second.find("a@example.com"), std::string::npos) << second;
    EXPECT_EQ(dry.out.find("+<p>Mail ") + 9, dry.out.find(second.substr(8, 20)));

    EXPECT_EQ(program({"--check", "--dry-run", "page.html"}).exitCode, 2);
}

} // namespace

namespace {

// A fix in the script-file form writes the script file its pages load
// beside them, once; a dry run shows it as a new file and writes nothing.
TEST(CliCheck, FixInTheScriptFileFormWritesTheScriptFileBesideThePage) {
    Program program("[Setting.Main]\nEncodeType=7\n");
    std::filesystem::create_directories(program.Folder().Path() / "site/blog");
    const std::string page = "<html><head></head><body>\n"
                             "<p><a href=\"mailto:a@example.com\">a@example.com</a></p>\n"
                             "</body></html>\n";
    for (const char* name : {"site/blog/a.html", "site/blog/b.html"})
        WriteBytes(program.File(name), page);
    const std::string script = program.File("site/blog/ventlecraft.js");

    const auto dry = program({"--check", "--fix", "--dry-run", "site"});
    EXPECT_EQ(dry.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(script));
    const std::string header = "--- a/site/blog/ventlecraft.js\n+++ b/site/blog/ventlecraft.js\n"
                               "@@ -0,0 +1,";
    EXPECT_NE(dry.out.find(header), std::string::npos) << dry.out;
    EXPECT_EQ(dry.out.find(header), dry.out.rfind(header)) << "shown once";

    const auto fixed = program({"--check", "--fix", "site"});
    EXPECT_EQ(fixed.exitCode, 0) << fixed.out << fixed.err;
    const std::string written = ReadBytes(program.File("site/blog/a.html"));
    EXPECT_NE(written.find("<script src=\"ventlecraft.js\" defer></script>"), std::string::npos);
    // The same file a single page's run writes beside it.
    std::filesystem::create_directories(program.Folder().Path() / "other");
    WriteBytes(program.File("other/c.html"), page);
    ASSERT_EQ(program({"/E", "other/c.html", "e.html", "--encode-type", "7"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(script), ReadBytes(program.File("other/ventlecraft.js")));
    EXPECT_EQ(program({"--check", "--fix", "--dry-run", "site"}).out, "");
}

} // namespace
