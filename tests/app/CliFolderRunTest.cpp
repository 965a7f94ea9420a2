#include "tests/support/CliTestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <regex>
#include <sys/stat.h>

using clitest::Program;
using clitest::ReadBytes;
using clitest::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Every regular file and link under a folder, by its path below it.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = it->path().lexically_relative(root).string();
        if (it->is_symlink())
            tree[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            tree[relative] = ReadBytes(it->path().string());
    }
    return tree;
}

std::string PageWith(const std::string& address, int n = 0) {
    return "<html><body>\n<h1>Page " + std::to_string(n) +
           "</h1>\n<p>Mail <a href=\"mailto:" + address + "\">" + address +
           "</a></p>\n</body></html>\n";
}

// A small site: pages at two levels, a hidden folder, a picture and a text
// file, a link to a folder and a link to a file.
void MakeSite(const fs::path& root) {
    fs::create_directories(root / "blog/2026");
    fs::create_directories(root / ".drafts");
    fs::create_directories(root / "assets");
    WriteBytes((root / "index.html").string(), PageWith("a@example.com"));
    WriteBytes((root / "about.HTM").string(), PageWith("b@example.com"));
    WriteBytes((root / "blog/2026/post.xhtml").string(), PageWith("c@example.com"));
    WriteBytes((root / "blog/plain.html").string(), "<p>No address here.</p>\n");
    WriteBytes((root / ".drafts/new.html").string(), PageWith("d@example.com"));
    WriteBytes((root / "assets/logo.png").string(), std::string("\x89PNG\r\n\x1a\n\0\1", 10));
    WriteBytes((root / "assets/contact.txt").string(), "e@example.com\n");
    fs::create_directory_symlink("blog", root / "linked-blog");
    fs::create_symlink("index.html", root / "home.html");
}

bool HasPlainAddress(const std::string& page) {
    return std::regex_search(page, std::regex("[A-Za-z0-9._-]@[A-Za-z0-9._-]"));
}

TEST(CliFolderRun, ToAnotherFolderMirrorsTheTreeAndCopiesTheOtherFiles) {
    Program program;
    const fs::path root = program.Folder().Path();
    MakeSite(root / "site");
    fs::permissions(root / "site/assets/contact.txt", fs::perms(0750));
    fs::permissions(root / "site/index.html", fs::perms(0640));
    const auto before = Tree(root / "site");
    const auto run = program({"/E", "site", "out"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Ventle: 7 files: 7 changed, 0 unchanged, 0 failed; 6 addresses encoded; 2 "
                       "links not followed\n");
    EXPECT_EQ(Tree(root / "site"), before) << "the source is left as it was";

    const auto out = Tree(root / "out");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : out)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"about.HTM", "assets/contact.txt", "assets/logo.png",
                                               "blog/2026/post.xhtml", "blog/plain.html",
                                               "home.html", "index.html"}));
    for (const char* page : {"index.html", "about.HTM", "blog/2026/post.xhtml"})
        EXPECT_FALSE(HasPlainAddress(out.at(page))) << page;
    EXPECT_EQ(out.at("blog/plain.html"), before.at("blog/plain.html"));
    EXPECT_EQ(out.at("assets/logo.png"), before.at("assets/logo.png"));
    EXPECT_EQ(out.at("assets/contact.txt"), before.at("assets/contact.txt"));
    EXPECT_EQ(out.at("home.html"), "-> index.html");
    EXPECT_EQ(fs::status(root / "out/assets/contact.txt").permissions(), fs::perms(0750));
    EXPECT_EQ(fs::status(root / "out/index.html").permissions(), fs::perms(0640));

    ASSERT_EQ(program({"/E", "site", "followed", "--follow-links"}).exitCode, 0);
    const auto followed = Tree(root / "followed");
    EXPECT_FALSE(HasPlainAddress(followed.at("linked-blog/2026/post.xhtml")));
    EXPECT_FALSE(HasPlainAddress(followed.at("home.html"))) << "a page, no longer a link";
}

TEST(CliFolderRun, InPlaceTouchesOnlyThePagesAndFollowsWhatItIsAskedTo) {
    Program program;
    const fs::path root = program.Folder().Path();
    MakeSite(root / "site");
    const auto before = Tree(root / "site");
    const auto run = program({"/FE", "site", "site/", "-j", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Ventle: 4 files: 3 changed, 1 unchanged, 0 failed; 6 addresses encoded; 2 "
                       "links not followed\n");
    const auto after = Tree(root / "site");
    EXPECT_EQ(after.size(), before.size()) << "no file is added";
    for (const char* unchanged :
         {"assets/logo.png", "assets/contact.txt", ".drafts/new.html", "blog/plain.html"})
        EXPECT_EQ(after.at(unchanged), before.at(unchanged)) << unchanged;
    EXPECT_EQ(after.at("home.html"), "-> index.html");
    EXPECT_FALSE(HasPlainAddress(after.at("index.html")));

    const auto hidden = program({"/E", "site", "site", "--hidden"});
    ASSERT_EQ(hidden.exitCode, 0) << hidden.err;
    EXPECT_FALSE(HasPlainAddress(ReadBytes((root / "site/.drafts/new.html").string())));
}

TEST(CliFolderRun, IncludeAndExcludeChangeTheSet) {
    Program program;
    const fs::path root = program.Folder().Path();
    MakeSite(root / "site");
    const auto run = program({"/E", "site", "site", "--exclude", "blog", "--exclude", "about.*",
                              "--include", "assets/*.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto after = Tree(root / "site");
    EXPECT_FALSE(HasPlainAddress(after.at("index.html")));
    EXPECT_FALSE(HasPlainAddress(after.at("assets/contact.txt")));
    EXPECT_TRUE(HasPlainAddress(after.at("about.HTM")));
    EXPECT_TRUE(HasPlainAddress(after.at("blog/2026/post.xhtml")));
}

TEST(CliFolderRun, AFailingFileIsReportedAndTheOthersAreWritten) {
    Program program;
    const fs::path root = program.Folder().Path();
    fs::create_directories(root / "site");
    for (int i = 0; i < 20; ++i)
        WriteBytes((root / "site" / ("p" + std::to_string(i) + ".html")).string(),
                   PageWith("x@example.com", i));
    // A folder where the page should go cannot be replaced.
    fs::create_directories(root / "out/p7.html");
    const auto run = program({"/FE", "site", "out"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Ventle: " + (root / "out/p7.html").string() + ": Is a directory\n");
    EXPECT_EQ(run.out,
              "Ventle: 20 files: 19 changed, 0 unchanged, 1 failed; 38 addresses encoded\n");
    for (int i = 0; i < 20; ++i)
        if (i != 7)
            EXPECT_FALSE(HasPlainAddress(
                ReadBytes((root / "out" / ("p" + std::to_string(i) + ".html")).string())));
}

TEST(CliFolderRun, ASecondRunOnItsOwnOutputChangesNoByte) {
    for (const char* batchSwitch : {"/E", "/FE", "/RM"}) {
        SCOPED_TRACE(batchSwitch);
        Program program;
        const fs::path root = program.Folder().Path();
        MakeSite(root / "site");
        ASSERT_EQ(program({batchSwitch, "site", "site"}).exitCode, 0);
        const auto first = Tree(root / "site");
        const auto stamp = fs::last_write_time(root / "site/index.html");
        const auto again = program({batchSwitch, "site", "site"});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.out, "Ventle: 4 files: 0 changed, 4 unchanged, 0 failed; 0 addresses "
                             "encoded; 2 links not followed\n");
        EXPECT_EQ(Tree(root / "site"), first);
        EXPECT_EQ(fs::last_write_time(root / "site/index.html"), stamp);
    }
}

TEST(CliFolderRun, OutputFormOptionsAndUsageErrors) {
    Program program("[Setting.Main]\nEncodeType=3\n");
    const fs::path root = program.Folder().Path();
    fs::create_directories(root / "site");
    WriteBytes((root / "site/a.html").string(), "<p>x@example.com</p>\n");
    ASSERT_EQ(program({"/E", "site", "out"}).exitCode, 0);
    EXPECT_NE(ReadBytes((root / "out/a.html").string()).find("document.write"), std::string::npos)
        << "the settings file's form is the default";
    ASSERT_EQ(program({"/E", "site", "out", "--encode-type", "0", "--hex-code", "2"}).exitCode, 0);
    const std::string hex = ReadBytes((root / "out/a.html").string());
    EXPECT_EQ(hex.find("document.write"), std::string::npos);
    EXPECT_NE(hex.find("&#x"), std::string::npos);

    WriteBytes((root / "other.ini").string(), "[Setting.Main]\nEncodeType=0\nUseHexCode=0\n");
    ASSERT_EQ(program({"/E", "site/a.html", "b.html", "--settings", "other.ini"}).exitCode, 0);
    EXPECT_EQ(ReadBytes((root / "site/b.html").string()).find("&#x"), std::string::npos);
    EXPECT_EQ(ReadBytes((root / "site/b.html").string()).find("document.write"), std::string::npos);

    for (const std::vector<std::string>& usage :
         {std::vector<std::string>{"/E", "site", "out", "--encode-type", "8"},
          {"/FE", "site", "out", "--hex-code", "1"},
          {"/FE", "site", "out", "--encode-type", "2"},
          {"/RM", "site", "out", "--encode-type", "6"},
          {"/E", "site", "out", "-j", "none"},
          {"/E", "site"},
          {"/E", "site", "out", "--include"}}) {
        const auto run = program(usage);
        EXPECT_EQ(run.exitCode, 2) << usage.back();
        EXPECT_EQ(run.err.rfind("Ventle: ", 0), 0u) << run.err;
    }
    const auto missing = program({"/E", "site", "out", "--settings", "nowhere.ini"});
    EXPECT_EQ(missing.exitCode, 1);

    const auto help = program({"--help"});
    for (const char* option : {"--encode-type", "--hex-code", "--settings", "--check", "-j",
                               "--include", "--exclude", "ventlecraft: ignore"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// A run killed at any moment leaves each page as it was or wholly new, and
// the next run leaves no temporary file behind.
TEST(CliFolderRun, AKilledRunLeavesEveryFileOldOrNew) {
    Program program;
    const fs::path root = program.Folder().Path();
    fs::create_directories(root / "site/a");
    fs::create_directories(root / "site/b");
    std::map<std::string, std::string> original;
    std::string body;
    for (int line = 0; line < 400; ++line)
        body += "<p>Line " + std::to_string(line) + " of the page, with some text to encode.</p>\n";
    for (int i = 0; i < 120; ++i) {
        const std::string name = (i % 2 ? "a/" : "b/") + std::to_string(i) + ".html";
        original[name] = "<html><body>\n" + body + "<p>m" + std::to_string(i) +
                         "@example.com</p>\n</body></html>\n";
        WriteBytes((root / "site" / name).string(), original[name]);
    }
    fs::copy(root / "site", root / "term", fs::copy_options::recursive);
    const std::map<std::string, std::string> pages = original;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(program({"/FE", "site", "full", "-j", "4"}).exitCode, 0);
    const auto whole = std::chrono::steady_clock::now() - start;

    std::mt19937 random(12345);
    for (int round = 0; round < 6; ++round) {
        const auto delay = std::uniform_int_distribution<long>(
            0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count())(random);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            ::chdir(root.c_str());
            ::freopen((root / "killed.out").c_str(), "w", stdout);
            ::execl(program.Exe().c_str(), program.Exe().c_str(), "/FE", "site", "site", "-j", "4",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(pid, pid);
        ::usleep(static_cast<useconds_t>(delay));
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        for (const auto& [name, bytes] : Tree(root / "site")) {
            if (!original.count(name))
                continue; // a temporary file, which the next run removes
            if (bytes != original.at(name)) {
                EXPECT_FALSE(HasPlainAddress(bytes)) << name;
                EXPECT_TRUE(bytes.ends_with("</body></html>\n")) << name << " is cut short";
                original[name] = bytes;
            }
        }
    }
    // SIGTERM stops the run between files and leaves no temporary file at all.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::chdir(root.c_str());
        ::freopen((root / "term.out").c_str(), "w", stdout);
        ::execl(program.Exe().c_str(), program.Exe().c_str(), "/FE", "term", "term", "-j", "2",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The signal comes once the run is under way (a page or a temporary file
    // written), when the program has long set its handlers; it ends with
    // 128 + the signal, or with 0 when it finished first.
    const auto underWay = [&] {
        for (const auto& [name, bytes] : Tree(root / "term"))
            if (!pages.count(name) || bytes != pages.at(name))
                return true;
        return false;
    };
    int status = 0;
    bool ended = false;
    const auto started = std::chrono::steady_clock::now();
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) && !underWay()) {
        ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
        ::usleep(1000);
    }
    if (!ended) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_TRUE(WEXITSTATUS(status) == 128 + SIGTERM || WEXITSTATUS(status) == 0) << status;
    for (const auto& [name, bytes] : Tree(root / "term")) {
        EXPECT_TRUE(pages.count(name)) << name << " is left behind";
        if (pages.count(name) && bytes != pages.at(name))
            EXPECT_TRUE(bytes.ends_with("</body></html>\n")) << name << " is cut short";
    }

    ASSERT_EQ(program({"/FE", "site", "site", "-j", "4"}).exitCode, 0);
    const auto after = Tree(root / "site");
    EXPECT_EQ(after.size(), original.size()) << "no temporary file is left";
    for (const auto& [name, bytes] : after)
        EXPECT_FALSE(HasPlainAddress(bytes)) << name;
}

// The random forms come from the page itself: the same page and options give
// the same bytes, "--seed" another repeatable draw, and a folder run the same
// tree whatever the number of jobs.
TEST(CliFolderRun, OutputIsRepeatableAndTheSeedPicksAnother) {
    Program program;
    const fs::path root = program.Folder().Path();
    fs::create_directories(root / "site");
    for (int n = 0; n < 12; ++n)
        WriteBytes((root / "site" / ("p" + std::to_string(n) + ".html")).string(),
                   PageWith("someone" + std::to_string(n) + "@example.com", n));
    const std::string page = program.File("site/p0.html");
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{"/E", "--encode-type", "2", "--hex-code", "3"},
          {"/E", "--encode-type", "4"},
          {"/FE"}}) {
        SCOPED_TRACE(form[0] + (form.size() > 2 ? " " + form[2] : ""));
        const auto run = [&](const std::string& out, std::vector<std::string> extra = {}) {
            std::vector<std::string> args = form;
            args.insert(args.begin() + 1, {page, program.File(out)});
            args.insert(args.end(), extra.begin(), extra.end());
            EXPECT_EQ(program(args).exitCode, 0);
            return ReadBytes(program.File(out));
        };
        const std::string first = run("a.html");
        EXPECT_EQ(run("b.html"), first);
        const std::string seeded = run("c.html", {"--seed", "7"});
        EXPECT_NE(seeded, first);
        EXPECT_EQ(run("d.html", {"--seed", "7"}), seeded);
    }
    EXPECT_EQ(program({"/E", page, "x.html", "--seed", "-1"}).exitCode, 2);

    ASSERT_EQ(program({"/E", "site", "one", "--encode-type", "2", "-j", "1"}).exitCode, 0);
    ASSERT_EQ(program({"/E", "site", "four", "--encode-type", "2", "-j", "4"}).exitCode, 0);
    const auto one = Tree(root / "one");
    EXPECT_EQ(one, Tree(root / "four"));
    EXPECT_NE(one.at("p1.html").substr(40), one.at("p2.html").substr(40));
}

} // namespace

// Hidden decoys over a folder: one stylesheet at the tree's root, linked
// relatively from each page that holds decoys and from no other; a second
// run changes nothing.
TEST(CliFolderRun, HiddenDecoysLinkOneStylesheetAtTheRoot) {
    Program program;
    const fs::path root = program.Folder().Path();
    fs::create_directories(root / "site/blog/2026");
    WriteBytes((root / "site/index.html").string(), PageWith("a@example.com"));
    WriteBytes((root / "site/blog/2026/post.html").string(), PageWith("c@example.com"));
    WriteBytes((root / "site/blog/plain.html").string(), "<p>No address here.</p>\n");
    ASSERT_EQ(program({"/E", "site", "out", "--encode-type", "6"}).exitCode, 0);
    EXPECT_EQ(ReadBytes((root / "out/ventlecraft.css").string()), ".vc-h{display:none}\n");
    const std::string index = ReadBytes((root / "out/index.html").string());
    const std::string post = ReadBytes((root / "out/blog/2026/post.html").string());
    EXPECT_NE(index.find("<link rel=\"stylesheet\" href=\"ventlecraft.css\">"), index.npos);
    EXPECT_NE(post.find("<link rel=\"stylesheet\" href=\"../../ventlecraft.css\">"), post.npos);
    EXPECT_NE(post.find("<span class=\"vc-h\">"), post.npos);
    EXPECT_EQ(post.find("<style"), post.npos);
    EXPECT_EQ(ReadBytes((root / "out/blog/plain.html").string()), "<p>No address here.</p>\n");

    const auto tree = Tree(root / "out");
    const auto again = program({"/E", "out", "out", "--encode-type", "6"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find(" 0 changed"), again.out.npos) << again.out;
    EXPECT_EQ(Tree(root / "out"), tree);
}

// The whole-page encoding takes hidden decoys when asked, never from the
// settings: the stylesheet then stands at the root and a second run over
// the output changes nothing.
TEST(CliFolderRun, WholePageEncodingTakesHiddenDecoysWhenAsked) {
    Program program("[Setting.Main]\nEncodeType=7\n");
    const fs::path root = program.Folder().Path();
    fs::create_directories(root / "site/blog");
    WriteBytes((root / "site/blog/post.html").string(), PageWith("c@example.com"));
    ASSERT_EQ(program({"/FE", "site", "plain"}).exitCode, 0);
    EXPECT_EQ(ReadBytes((root / "plain/blog/post.html").string()).find("vc-h"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "plain/ventlecraft.css"));

    const auto run = program({"/FE", "site", "out", "--encode-type", "7"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(root / "out/ventlecraft.css"));
    EXPECT_TRUE(fs::exists(root / "out/ventlecraft.js"));
    const std::string post = ReadBytes((root / "out/blog/post.html").string());
    EXPECT_NE(post.find("<span class=\"vc-h\">"), post.npos) << post;
    EXPECT_NE(post.find("<link rel=\"stylesheet\" href=\"../ventlecraft.css\">"), post.npos);
    EXPECT_NE(post.find("<script src=\"../ventlecraft.js\" defer></script>"), post.npos);

    const auto tree = Tree(root / "out");
    ASSERT_EQ(program({"/FE", "out", "out", "--encode-type", "7"}).exitCode, 0);
    EXPECT_EQ(Tree(root / "out"), tree);
}
