#include "core/text/CodePage.h"
#include "tests/support/CliTestSupport.h"
#include "tests/support/PageSeen.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

using clitest::Program;
using clitest::ReadBytes;
using clitest::WriteBytes;
namespace fs = std::filesystem;

namespace {

// A page of a site in one encoding: how it declares it, and the code page its
// bytes are in.
struct SitePage {
    const char* name;
    const char* head; // what comes before the body, declaration included
    const char* codePage;
    const char* signature;
};

const SitePage Site[] = {
    {"utf8.html", "<html><head><title>日本語のページ</title>", "UTF-8", ""},
    {"utf8-signature.html", "<html><head>", "UTF-8", "\xEF\xBB\xBF"},
    {"shift-jis.html", "<html><head><meta charset=\"Shift_JIS\">", "CP932", ""},
    {"euc-jp.html",
     "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">",
     "EUC-JP", ""},
    {"jis.html", "<html><head><meta charset=iso-2022-jp>", "ISO-2022-JP", ""},
    {"jis-undeclared.html", "<html><head><title>接続</title>", "ISO-2022-JP", ""},
    {"latin.html", "<html><head><meta charset=windows-1252><title>Café</title>", "CP1252", ""},
    {"page.xhtml",
     "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
     "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>",
     "CP932", ""},
};

std::u16string Body(const SitePage& page) {
    const bool latin = std::string(page.codePage) == "CP1252";
    const std::u16string text =
        latin ? u"Écrivez-nous, s'il vous plaît" : u"接続を切られる前にどうぞ";
    return Utf::FromUtf8(page.head) + u"</head><body>\n<p>" + text +
           u": <a href=\"mailto:info@example.com\">info@example.com</a></p>\n"
           u"<p>" +
           (latin ? u"Contact: Zoë" : u"担当: 山田") +
           u" (sales@example.org)</p>\n</body></html>\n";
}

std::string Bytes(const SitePage& page) {
    return page.signature +
           CodePage::Encode(Body(page), page.codePage, CodePage::Unencodable::Error);
}

std::u16string Decoded(const SitePage& page, std::string bytes) {
    bytes.erase(0, std::string(page.signature).size());
    return CodePage::Decode(bytes, page.codePage);
}

bool HasPlainAddress(const std::u16string& page) {
    return std::regex_search(Utf::ToUtf8(page), std::regex("[A-Za-z0-9._-]@[A-Za-z0-9._-]"));
}

// A folder of pages in mixed encodings, and a Shift_JIS page that declares
// nothing, which no reader can tell from bytes that are merely not UTF-8.
fs::path MakeSite(const Program& program) {
    fs::path site = program.Folder().Path() / "site";
    fs::create_directory(site);
    for (const SitePage& page : Site)
        WriteBytes((site / page.name).string(), Bytes(page));
    const SitePage undeclared{"undeclared.html", "<html><head>", "CP932", ""};
    WriteBytes((site / undeclared.name).string(), Bytes(undeclared));
    return site;
}

// One folder run with the default settings protects every page that says its
// encoding (or is UTF-8), writes each back in its own encoding, garbles none,
// and reports the page it cannot decide without writing it.
TEST(CliPageEncodings, AFolderOfMixedEncodingsIsProtectedPageByPage) {
    for (const char* batchSwitch : {"/E", "/FE"}) {
        SCOPED_TRACE(batchSwitch);
        Program program;
        const fs::path site = MakeSite(program);
        const auto run = program({batchSwitch, "site", "out"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find("1 failed"), std::string::npos) << run.out;
        EXPECT_NE(run.err.find((site / "undeclared.html").string() + ": line 2"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("the page declares no encoding"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(program.Folder().Path() / "out/undeclared.html"));
        for (const SitePage& page : Site) {
            SCOPED_TRACE(page.name);
            const std::string written =
                ReadBytes((program.Folder().Path() / "out" / page.name).string());
            ASSERT_FALSE(written.empty());
            EXPECT_TRUE(written.starts_with(page.signature));
            const std::u16string out = Decoded(page, written);
            EXPECT_FALSE(HasPlainAddress(out));
            EXPECT_EQ(PageSeen::Seen(out), PageSeen::Seen(Body(page)));
        }
        const auto check = program({"--check", "out"});
        EXPECT_EQ(check.out, "");
        EXPECT_EQ(check.exitCode, 0) << check.err;
    }
}

// The check reads each page as the folder run does: the real addresses of
// each page, none from the bytes of JIS text, and the undecided page as an
// error unless the settings give its code page.
TEST(CliPageEncodings, TheCheckDecidesAsTheRunAndTakesTheSettings) {
    Program program;
    MakeSite(program);
    const auto check = program({"--check", "site"});
    EXPECT_EQ(check.exitCode, 2);
    for (const SitePage& page : Site) {
        const std::regex found("site/" + std::string(page.name) + ":[0-9]+:[0-9]+: " +
                               "(info@example.com|sales@example.org) \\(where");
        EXPECT_EQ(std::distance(std::sregex_iterator(check.out.begin(), check.out.end(), found),
                                std::sregex_iterator()),
                  3)
            << page.name;
    }
    EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 3 * std::size(Site))
        << check.out;
    EXPECT_NE(check.err.find("site/undeclared.html: line 2"), std::string::npos) << check.err;

    WriteBytes(program.File("sjis.ini"), "[Setting.Main]\nCodePage=CP932\n");
    const auto withSettings =
        program({"--check", "--settings", "sjis.ini", "site/undeclared.html"});
    EXPECT_EQ(withSettings.err, "");
    EXPECT_EQ(withSettings.out, "site/undeclared.html:2:34: info@example.com (where: link target)\n"
                                "site/undeclared.html:2:52: info@example.com (where: text)\n"
                                "site/undeclared.html:3:12: sales@example.org (where: text)\n");
    const auto missing = program({"--check", "--settings", "none.ini", "site"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.ini"), std::string::npos) << missing.err;
}

// A page that does not decode in the encoding it declares is an error naming
// the page and the reason, and nothing is written.
TEST(CliPageEncodings, APageThatDoesNotDecodeAsDeclaredIsAnError) {
    Program program;
    WriteBytes(program.File("in.html"),
               "<meta charset=euc-jp>\n<p>\xE6\x97\xA5 \x8E info@example.com</p>\n");
    const auto run = program({"/E", "in.html", "out.html"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(program.File("in.html") + ": line 2"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("its meta element declares euc-jp"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(program.File("out.html")));
}

// The named references an XML parser reads without a DTD.
bool HasOnlyXmlNames(const std::string& page) {
    const std::regex named("&([A-Za-z][A-Za-z0-9]*);");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), named);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos")
            return false;
    }
    return true;
}

// An XHTML page (an .xhtml file, or one that begins with an XML
// declaration) takes only numeric references and XML's named ones, and the
// script forms, which cannot write into XML, give their references in place.
TEST(CliPageEncodings, XhtmlPagesStayXml) {
    const std::string body =
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Café</title></head><body>\n"
        "<p>Écrit à Zoë — « déjà vu », ©&#160;2026, ½ × ¾ ÷ ñ ü ö ä ß ø å æ þ ð ý ÿ "
        "(<a href=\"mailto:info@example.com\">info@example.com</a>)</p>\n</body></html>\n";
    const struct {
        const char* name;
        std::string page;
    } pages[] = {
        {"page.xhtml", body},
        {"declared.html", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body},
    };
    std::vector<std::vector<std::string>> runs = {{"/FE"}};
    for (const char* type : {"0", "1", "2", "3", "4", "5"})
        runs.push_back({"/E", "--encode-type", type});
    Program program;
    for (const auto& page : pages)
        for (std::vector<std::string> run : runs) {
            SCOPED_TRACE(std::string(page.name) + " " + run.front() + " " + run.back());
            WriteBytes(program.File(page.name), page.page);
            run.insert(run.begin() + 1, {page.name, std::string("out-") + page.name});
            const auto result = program(run);
            ASSERT_EQ(result.exitCode, 0) << result.err;
            const std::string out = ReadBytes(program.File(std::string("out-") + page.name));
            EXPECT_TRUE(HasOnlyXmlNames(out)) << out;
            EXPECT_EQ(out.find("<script"), std::string::npos) << out;
            EXPECT_FALSE(HasPlainAddress(Utf::FromUtf8(out)));
            EXPECT_EQ(PageSeen::Seen(Utf::FromUtf8(out)), PageSeen::Seen(Utf::FromUtf8(page.page)));
        }
}

// A custom replacement store ("-S") and a dictionary ("-C"): a signature
// decides, else valid UTF-8, else the code page setting; a file that is none
// of them is refused with its path, and nothing is written.
TEST(CliPageEncodings, DataFilesAreReadInTheirOwnEncoding) {
    const std::u16string store = u"[CustomConvertTexts]\n1=太郎\n"
                                 u"[太郎]\nConvertStr=花子\nConvertMode=0\nSelected=True\n";
    const std::u16string dictionary = u"[Strings]\nData1=@\n[@]\n1=\"＠\"\n";
    const struct {
        const char* setting;
        const char* codePage;
        const char* signature;
        bool read;
    } cases[] = {
        {"", "UTF-8", "", true},
        {"", "UTF-8", "\xEF\xBB\xBF", true},
        {"", "CP932", "", false},
        {"CodePage=CP932\n", "CP932", "", true},
        {"CodePage=CP932\n", "UTF-8", "", true},
        {"CodePage=CP932\n", "UTF-8", "\xEF\xBB\xBF", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + c.codePage + (*c.signature ? " signed" : ""));
        Program program("[Setting.Main]\nEncodeType=0\n" + std::string(c.setting) +
                        "[Setting.OCR]\nConvertDataType=1\n");
        WriteBytes(
            program.File("in.htm"),
            "<meta charset=utf-8><p>太郎 <a href=\"mailto:me@example.com\">me@example.com</a>"
            "</p>\n");
        const auto data = [&](const std::u16string& text) {
            return c.signature + CodePage::Encode(text, c.codePage, CodePage::Unencodable::Error);
        };
        WriteBytes(program.File("store.ini"), data(store));
        WriteBytes(program.File("dic.dat"), data(dictionary));
        const auto replaced = program({"/E", "in.htm", "out.htm", "-S", "store.ini"});
        const auto alike = program({"/OE", "in.htm", "alike.htm", "-C", "dic.dat"});
        if (!c.read) {
            for (const auto& [run, file] : {std::pair(replaced, "store.ini"), {alike, "dic.dat"}}) {
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_TRUE(std::regex_match(
                    run.err, std::regex(std::string("Ventle: ") + file +
                                        ": line [0-9]+ is not valid UTF-8, so the file is not "
                                        "read\n")))
                    << run.err;
            }
            EXPECT_FALSE(fs::exists(program.File("out.htm")));
            EXPECT_FALSE(fs::exists(program.File("alike.htm")));
            continue;
        }
        ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
        ASSERT_EQ(alike.exitCode, 0) << alike.err;
        EXPECT_NE(clitest::AsBrowserReadsIt(Utf::FromUtf8(ReadBytes(program.File("out.htm"))))
                      .find(u"<p>花子 "),
                  std::u16string::npos);
        EXPECT_NE(clitest::AsBrowserReadsIt(Utf::FromUtf8(ReadBytes(program.File("alike.htm"))))
                      .find(u">me＠example.com</a>"),
                  std::u16string::npos);
    }
}

} // namespace
