#include "core/text/mPath.h"

#include "tests/support/CoreTestFiles.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using mPath::PathStyle;

// The same cases in both styles: the Windows form as written, and the form
// with "/" and "/" as the root in place of "\" and "C:\".
struct PathCase {
    const char16_t* path;
    const char16_t* base;
    const char16_t* expected;
};

std::u16string ToPosix(std::u16string_view text) {
    std::u16string posix;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == u"C:\\")
            i += 2;
        posix.push_back(text[i] == u'\\' ? u'/' : text[i]);
    }
    return posix;
}

void ExpectInBothStyles(const PathCase& c,
                        std::u16string (*operation)(const std::u16string&, const std::u16string&,
                                                    PathStyle)) {
    EXPECT_EQ(operation(c.path, c.base, PathStyle::Windows), c.expected)
        << Utf::ToUtf8(c.path) << " against " << Utf::ToUtf8(c.base);
    EXPECT_EQ(operation(ToPosix(c.path), ToPosix(c.base), PathStyle::Posix), ToPosix(c.expected))
        << Utf::ToUtf8(ToPosix(c.path)) << " against " << Utf::ToUtf8(ToPosix(c.base));
}

TEST(mPathTest, ResolvePath) {
    const PathCase cases[] = {
        {u"..\\..\\a.htm", u"C:\\x\\y\\z", u"C:\\x\\a.htm"},
        {u"a.htm", u"C:\\x", u"C:\\x\\a.htm"},
        {u"..\\a.htm", u"C:\\", u"C:\\a.htm"},
        {u"a.h", u"C:\\x\\", u"C:\\x\\a.h"},
        {u"..\\", u"C:\\x", u"C:\\x\\..\\"},
        {u"C:\\other\\a.htm", u"C:\\x", u"C:\\other\\a.htm"},
        {u"sub\\..\\a.htm", u"C:\\x", u"C:\\x\\sub\\..\\a.htm"},
    };
    for (const auto& c : cases)
        ExpectInBothStyles(c, mPath::ResolvePath);
    EXPECT_EQ(mPath::ResolvePath(u"D:\\a.htm", u"C:\\x", PathStyle::Windows), u"D:\\a.htm");
    EXPECT_EQ(mPath::ResolvePath(u".\\a.htm", u"C:\\x", PathStyle::Windows), u"C:\\x\\.\\a.htm");
}

TEST(mPathTest, MakeRelativePath) {
    const PathCase cases[] = {
        {u"C:\\Tools\\Data\\dic.dat", u"C:\\Tools", u"Data\\dic.dat"},
        {u"C:\\Tools\\Data\\dic.dat", u"C:\\Tools\\Other\\", u"..\\Data\\dic.dat"},
        {u"C:\\Tools\\dic.dat", u"C:\\Tools\\", u"dic.dat"},
        {u"C:\\ToolsX\\dic.dat", u"C:\\Tools", u"..\\ToolsX\\dic.dat"},
        {u"C:\\a\\b.dat", u"C:\\x\\y", u"..\\..\\a\\b.dat"},
    };
    for (const auto& c : cases)
        ExpectInBothStyles(c, mPath::MakeRelativePath);
    EXPECT_EQ(mPath::MakeRelativePath(u"D:\\a.dat", u"C:\\x", PathStyle::Windows), u"D:\\a.dat");
    // Windows names ignore case, POSIX names do not.
    EXPECT_EQ(mPath::MakeRelativePath(u"c:\\TOOLS\\a", u"C:\\tools", PathStyle::Windows), u"a");
    EXPECT_EQ(mPath::MakeRelativePath(u"/TOOLS/a", u"/tools", PathStyle::Posix), u"../TOOLS/a");
}

TEST(mPathTest, TrailingSeparatorsAndFolders) {
    const struct {
        const char16_t* path;
        const char16_t* with;
        const char16_t* without;
        const char16_t* folder;
    } cases[] = {
        {u"C:\\x", u"C:\\x\\", u"C:\\x", u"C:\\"}, {u"C:\\x\\", u"C:\\x\\", u"C:\\x", u"C:\\x\\"},
        {u"C:\\", u"C:\\", u"C:\\", u"C:\\"},      {u"", u"\\", u"", u""},
        {u"name", u"name\\", u"name", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mPath::WithTrailingBackslash(c.path, PathStyle::Windows), c.with);
        EXPECT_EQ(mPath::WithoutTrailingBackslash(c.path, PathStyle::Windows), c.without);
        EXPECT_EQ(mPath::FolderOf(c.path, PathStyle::Windows), c.folder);
        EXPECT_EQ(mPath::WithTrailingBackslash(ToPosix(c.path)), ToPosix(c.with));
        EXPECT_EQ(mPath::WithoutTrailingBackslash(ToPosix(c.path)), ToPosix(c.without));
        EXPECT_EQ(mPath::FolderOf(ToPosix(c.path)), ToPosix(c.folder));
    }
}

TEST(mPathTest, SplitFirstLine) {
    std::u16string rest;
    EXPECT_EQ(mPath::SplitFirstLine(u"a\r\nb\r\n", rest), u"a");
    EXPECT_EQ(rest, u"b\r\n");
    EXPECT_EQ(mPath::SplitFirstLine(u"abc", rest), u"abc");
    EXPECT_EQ(rest, u"");
    EXPECT_EQ(mPath::SplitFirstLine(u"", rest), u"");
    EXPECT_EQ(rest, u"");
    // Taking items off the front of a list kept in the same string.
    std::u16string list = u"x\r\n\r\ny\r\n";
    std::vector<std::u16string> items;
    while (!list.empty())
        items.push_back(mPath::SplitFirstLine(list, list));
    EXPECT_EQ(items, (std::vector<std::u16string>{u"x", u"", u"y"}));
}

TEST(mPathTest, FileExists) {
    coretest::TempFolder folder;
    coretest::WriteBytes(folder.File("page.htm"), "x");
    EXPECT_TRUE(mPath::FileExists(folder.U16("page.htm")));
    EXPECT_FALSE(mPath::FileExists(folder.U16("missing.htm")));
    EXPECT_FALSE(mPath::FileExists(Utf::FromUtf8(folder.Path().string()))); // a folder
    EXPECT_FALSE(mPath::FileExists(u""));
    // A bare name is looked for in the program's folder and along $PATH.
    EXPECT_TRUE(mPath::FileExists(u"sh"));
    EXPECT_TRUE(mPath::FileExists(u"test_core"));
    EXPECT_EQ(mPath::FindFile(u"test_core"), mPath::AppFolder() + u"test_core");
    EXPECT_FALSE(mPath::FileExists(u"no-such-program-anywhere"));
}

TEST(mPathTest, ProgramAndCurrentFolders) {
    EXPECT_EQ(mPath::AppFolder(), Utf::FromUtf8(std::string(VENTLE_BIN_DIR) + "/"));
    EXPECT_EQ(mPath::CurrentFolder(), mPath::WithTrailingBackslash(
                                          Utf::FromUtf8(std::filesystem::current_path().string())));
}

TEST(mPathTest, TemporaryFiles) {
    coretest::TempFolder folder;
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", folder.File("").c_str(), 1);
    EXPECT_EQ(mPath::TempFolder(), folder.U16(""));
    const std::u16string first = mPath::MakeTempFileName();
    const std::u16string second = mPath::MakeTempFileName();
    EXPECT_NE(first, second);
    for (const std::u16string& name : {first, second}) {
        EXPECT_EQ(mPath::FolderOf(name), folder.U16(""));
        EXPECT_TRUE(name.substr(folder.U16("").size()).starts_with(u"hcc"));
        EXPECT_EQ(std::filesystem::file_size(mPath::ToNative(name)), 0u);
    }
    ::setenv("TMPDIR", folder.File("missing").c_str(), 1);
    EXPECT_EQ(mPath::MakeTempFileName(), u"");
    if (previous)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// A name the system gives in bytes that are not UTF-8 goes back to it byte for
// byte, and valid names are plain UTF-16.
TEST(mPathTest, NativeNamesSurviveWhateverTheirBytes) {
    for (const std::string name :
         {"/tmp/caf\xE9.htm", "/x/\xFF\xFE", "\xE6\x97", "/ok/日本.htm", "\xED\xB2\x80", "a\xC3"}) {
        EXPECT_EQ(mPath::ToNative(mPath::FromNative(name)), name) << name;
    }
    EXPECT_EQ(mPath::FromNative("/ok/日本.htm"), u"/ok/日本.htm");
    EXPECT_NE(mPath::FromNative("caf\xE9"), mPath::FromNative("caf\xEA"));
}

// Preview pages are made new in a folder only this user can enter: a folder
// of that name that someone else prepared in a shared place is not used.
TEST(mPathTest, PreviewFilesAreMadeInAPrivateFolder) {
    coretest::TempFolder folder;
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    };
    const auto runtime = saved("XDG_RUNTIME_DIR"), tmp = saved("TMPDIR");

    ::setenv("XDG_RUNTIME_DIR", folder.File("run").c_str(), 1);
    std::filesystem::create_directory(folder.File("run"));
    const std::u16string page = mPath::MakePreviewFile();
    EXPECT_EQ(mPath::FolderOf(page), folder.U16("run/ventlecraft/"));
    EXPECT_TRUE(page.ends_with(u".htm"));
    EXPECT_NE(mPath::MakePreviewFile(), page);
    struct stat info {};
    ASSERT_EQ(::stat(folder.File("run/ventlecraft").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(mPath::ToNative(page).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // In a shared folder the name may already be taken, by a link or by a
    // folder others can enter.
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", folder.File("").c_str(), 1);
    const std::string shared = folder.File("ventlecraft-" + std::to_string(::getuid()));
    std::filesystem::create_symlink(folder.File("run"), shared);
    EXPECT_EQ(mPath::MakePreviewFile(), u"");
    std::filesystem::remove(shared);
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms(0777));
    EXPECT_EQ(mPath::MakePreviewFile(), u"");
    std::filesystem::permissions(shared, std::filesystem::perms(0700));
    EXPECT_EQ(mPath::FolderOf(mPath::MakePreviewFile()), Utf::FromUtf8(shared + "/"));
    restore("XDG_RUNTIME_DIR", runtime);
    restore("TMPDIR", tmp);
}

} // namespace
