#include "tests/support/CliTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using clitest::Program;
using clitest::ReadBytes;
using clitest::WriteBytes;

namespace {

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
                        "\"address\": \"a@example.com\", \"where\": \"text\"}\n  ],\n"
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

} // namespace
