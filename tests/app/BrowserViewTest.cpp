#include "tests/support/CliTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using clitest::Program;
using clitest::ReadBytes;
using clitest::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Addresses in body text, link texts, link targets and a title attribute.
const char* Page = "<!DOCTYPE html>\n<html><head><title>Contact</title></head><body>\n"
                   "<p>Write to ann@example.com or <a href=\"mailto:bob.smith@mail.example.org\" "
                   "title=\"bob.smith@mail.example.org\">bob.smith@mail.example.org</a>.</p>\n"
                   "<ul><li><a href='mailto:c@d.io'><b>c@d.io</b></a></li></ul></body></html>\n";

const char* StrictPolicy = "script-src 'self'; style-src 'self'";

std::string Chromium() {
    if (const char* named = std::getenv("VENTLE_CHROMIUM"))
        return named;
    return fs::exists("/usr/bin/chromium") ? "/usr/bin/chromium" : "";
}

// Whether a program of that name is on PATH.
bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (end > start &&
            ::access((folders.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What the browser gives for each page, by its path below the folder.
std::map<std::string, QJsonObject> Views(const fs::path& folder, const std::string& policy,
                                         const std::vector<std::string>& pages) {
    // The profile stays in the test's own folder, which goes with the test.
    const fs::path profile = folder / ("profile-" + std::to_string(pages.size()));
    fs::create_directories(profile);
    std::string command = "PAGE_VIEW_PROFILE=" + Quoted(profile.string()) + " node " +
                          Quoted(std::string(VENTLE_SOURCE_DIR) + "/tests/browser/page-view.js") +
                          " " + Quoted(Chromium()) + " " + Quoted(folder.string()) + " " +
                          Quoted(policy);
    for (const std::string& page : pages)
        command += " " + Quoted(page);
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
    std::map<std::string, QJsonObject> views;
    for (const QByteArray& line : QByteArray::fromStdString(out).split('\n'))
        if (!line.isEmpty()) {
            const QJsonObject view = QJsonDocument::fromJson(line).object();
            views[view["page"].toString().toStdString()] = view;
        }
    return views;
}

// Everything a reader meets of the page is the original's, with scripts and
// without, and the policy was kept.
void ExpectSameForReaders(const QJsonObject& view, const QJsonObject& original,
                          const std::string& label) {
    for (const char* field :
         {"innerText", "copied", "copiedHtmlText", "copiedHtmlDecoys", "copiedHtmlHrefs", "links",
          "hrefs", "titles", "innerTextWithoutScripts", "linksWithoutScripts"})
        EXPECT_EQ(view[field], original[field])
            << label << " " << field << ": "
            << QJsonDocument(QJsonObject{{"seen", view[field]}}).toJson().toStdString();
    EXPECT_EQ(view["violations"].toArray().size(), 0)
        << label << ": " << QJsonDocument(view["violations"].toArray()).toJson().toStdString();
}

} // namespace

// A reader of the protected pages sees, copies, hears and follows the same
// addresses as on the original pages: every form, a folder run's pages at two
// levels under a strict Content-Security-Policy, and a single page under the
// same policy with the hash the run printed; the script-file form's script
// runs under the policy.
TEST(BrowserView, ProtectedPagesReadTheSameUnderAStrictPolicy) {
    if (Chromium().empty() || !OnPath("node"))
        GTEST_SKIP() << "chromium (Debian's package) or node is not installed: "
                        "scripts/setup installs them";
    Program program;
    const fs::path root = program.Folder().Path();
    fs::create_directories(root / "site/sub");
    WriteBytes((root / "site/index.html").string(), Page);
    WriteBytes((root / "site/sub/page.html").string(), Page);
    std::vector<std::string> pages = {"site/index.html", "site/sub/page.html"};
    // The address forms, and the whole-page encoding with the decoys ("w6").
    const std::vector<std::string> forms = {"0", "2", "6", "7", "w6", "w7"};
    for (const std::string& form : forms) {
        const bool wholePage = form.starts_with('w');
        const auto run = program({wholePage ? "/FE" : "/E", "site", "out" + form, "--encode-type",
                                  wholePage ? form.substr(1) : form});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        pages.push_back("out" + form + "/index.html");
        pages.push_back("out" + form + "/sub/page.html");
    }
    const auto views = Views(root, StrictPolicy, pages);
    ASSERT_EQ(views.size(), pages.size());
    // The HTML flavour of the copied selection was read: the original's
    // holds its address and its mail links.
    const QJsonObject& original = views.at("site/index.html");
    EXPECT_TRUE(original["copiedHtmlText"].toString().contains(QStringLiteral("ann@example.com")));
    EXPECT_EQ(original["copiedHtmlHrefs"].toArray().size(), 2);
    for (const std::string& form : forms)
        for (const std::string page : {"index.html", "sub/page.html"})
            ExpectSameForReaders(views.at("out" + form + "/" + page), views.at("site/" + page),
                                 form + " " + page);
    // The script file, allowed by the policy, gave each mail link its plain target.
    for (const std::string out : {"out7/", "outw7/"})
        for (const std::string page : {"index.html", "sub/page.html"})
            EXPECT_EQ(views.at(out + page)["targets"], views.at("site/" + page)["targets"])
                << out << page;

    const auto single = program({"/E", "site/index.html", "single.html", "--encode-type", "7"});
    ASSERT_EQ(single.exitCode, 0) << single.err;
    const std::size_t hash = single.out.find("'sha256-");
    ASSERT_NE(hash, std::string::npos) << single.out;
    const std::string source = single.out.substr(hash, single.out.find('\'', hash + 1) + 1 - hash);
    const auto hashed = Views(root, std::string(StrictPolicy) + " " + source, {"site/single.html"});
    ExpectSameForReaders(hashed.at("site/single.html"), views.at("site/index.html"), "single");
    EXPECT_EQ(hashed.at("site/single.html")["targets"], views.at("site/index.html")["targets"]);
}
