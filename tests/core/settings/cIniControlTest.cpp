#include "core/settings/cIniControl.h"

#include "tests/support/CoreTestFiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using coretest::ReadBytes;
using coretest::WriteBytes;

namespace {

class IniTest : public ::testing::Test {
protected:
    coretest::TemporarySettings settings;
    coretest::TempFolder folder;
    std::string file = folder.File("test.ini");
    cIniControl ini{Utf::FromUtf8(file)};
};

TEST_F(IniTest, ReadsValuesByTheFormatRules) {
    WriteBytes(file, "; comment\n"
                     "[Main]\n"
                     "Plain=abc\n"
                     "  Padded  =   two words  \n"
                     "Empty=\n"
                     "Double=\"quoted value\"\n"
                     "Single='single'\n"
                     "Unpaired=\"open\n"
                     "Mixed=\"a'\n"
                     "Inner=a\"b\"c\n"
                     "[ Other ]\n"
                     "Plain=other\n");
    const struct {
        const char16_t* section;
        const char16_t* key;
        const char16_t* expected;
    } cases[] = {
        {u"Main", u"Plain", u"abc"},           {u"MAIN", u"plain", u"abc"},
        {u"Main", u"Padded", u"two words"},    {u"Main", u"Empty", u""},
        {u"Main", u"Double", u"quoted value"}, {u"Main", u"Single", u"single"},
        {u"Main", u"Unpaired", u"\"open"},     {u"Main", u"Mixed", u"\"a'"},
        {u"Main", u"Inner", u"a\"b\"c"},       {u"other", u"PLAIN", u"other"},
        {u"Main", u"Missing", u"default"},     {u"Missing", u"Plain", u"default"},
        {u"Main", u"comment", u"default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadINI(c.section, c.key, u"default"), c.expected)
            << Utf::ToUtf8(c.section) << "/" << Utf::ToUtf8(c.key);
}

// A snapshot answers every read as ReadINI answered when it was taken, and a
// later change of the file does not reach it.
TEST_F(IniTest, ASnapshotReadsAsTheFileWasWhenItWasTaken) {
    WriteBytes(file, "[A]\nx=1\nx=2\nlong=" + std::string(300, 'v') +
                         "\n[b]\ny= \"q\" \n[a]\nx=3\nz=4\n");
    const cIniControl::Snapshot snapshot = ini.TakeSnapshot();
    const struct {
        const char16_t* section;
        const char16_t* key;
        std::u16string expected;
    } cases[] = {
        {u"A", u"x", u"1"}, // the first key of a name
        {u"a", u"X", u"1"},
        {u"A", u"z", u"default"}, // a later section of the same name is not read
        {u"B", u"y", u"q"},
        {u"A", u"long", std::u16string(254, u'v')},
        {u"C", u"x", u"default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snapshot.ReadINI(c.section, c.key, u"default"), c.expected)
            << Utf::ToUtf8(c.section) << "/" << Utf::ToUtf8(c.key);
        EXPECT_EQ(ini.ReadINI(c.section, c.key, u"default"), c.expected);
    }
    WriteBytes(file, "[A]\nx=9\n");
    EXPECT_EQ(snapshot.ReadINI(u"A", u"x", u""), u"1");
    EXPECT_EQ(ini.ReadINI(u"A", u"x", u""), u"9");
    EXPECT_EQ(cIniControl().TakeSnapshot().ReadINI(u"A", u"x", u"default"), u"");
}

TEST_F(IniTest, MissingFileReadsDefaults) {
    EXPECT_EQ(ini.ReadINI(u"Main", u"Key", u"def"), u"def");
}

TEST_F(IniTest, LongValuesAreCutAt254BytesBetweenCharacters) {
    ASSERT_TRUE(ini.WriteINI(u"Main", u"Ascii", std::u16string(300, u'x')));
    EXPECT_EQ(ini.ReadINI(u"Main", u"Ascii", u""), std::u16string(254, u'x'));
    // Three bytes each in UTF-8: 84 characters fit, the 85th would not.
    ASSERT_TRUE(ini.WriteINI(u"Main", u"Japanese", std::u16string(100, u'あ')));
    EXPECT_EQ(ini.ReadINI(u"Main", u"Japanese", u""), std::u16string(84, u'あ'));
    // A character outside the basic plane is never cut in half.
    std::u16string pairs = std::u16string(253, u'x');
    for (int i = 0; i < 10; ++i)
        pairs += u"\U0001F600";
    ASSERT_TRUE(ini.WriteINI(u"Main", u"Pairs", pairs));
    EXPECT_EQ(ini.ReadINI(u"Main", u"Pairs", u""), std::u16string(253, u'x'));
}

TEST_F(IniTest, EmptyFilenameReadsEmptyAndWritesNothing) {
    cIniControl unset;
    EXPECT_EQ(unset.ReadINI(u"Main", u"Key", u"default"), u"");
    EXPECT_FALSE(unset.WriteINI(u"Main", u"Key", u"value"));
}

TEST_F(IniTest, WritesCreateReplaceAndAppendInPlace) {
    ASSERT_TRUE(ini.WriteINI(u"A", u"One", u"1"));
    ASSERT_TRUE(ini.WriteINI(u"B", u"Two", u"2"));
    ASSERT_TRUE(ini.WriteINI(u"a", u"Three", u"3"));
    ASSERT_TRUE(ini.WriteINI(u"A", u"ONE", u"\"first\""));
    EXPECT_EQ(ReadBytes(file), "[A]\nOne=\"first\"\nThree=3\n\n[B]\nTwo=2\n");
    EXPECT_EQ(ini.ReadINI(u"A", u"One", u""), u"first");
}

TEST_F(IniTest, KeepsTheFilesOwnLinesAndLineBreaks) {
    WriteBytes(file, "; keep me\r\n[A]\r\nx = 1 ; not a comment\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(ini.WriteINI(u"A", u"z", u"3"));
    EXPECT_EQ(ReadBytes(file),
              "; keep me\r\n[A]\r\nx = 1 ; not a comment\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
}

// Every line keeps its own ending: a one-line file's CR LF, a CR before the
// CR LF or LF that ends a line, and a last line without any.
TEST_F(IniTest, EveryLineKeepsItsEnding) {
    const struct {
        std::string before;
        std::string after; // once the key y is set
    } cases[] = {
        {"[A]\r\n", "[A]\r\ny=1\r\n"},          {"[A]\r\nx=v\r\r\n", "[A]\r\nx=v\r\r\ny=1\r\n"},
        {"[A]\nx=v\r\n", "[A]\nx=v\r\ny=1\n"},  {"[A]\nx=v\r", "[A]\nx=v\r\ny=1\n"},
        {"[A]\ny=0\r\nz=2", "[A]\ny=1\r\nz=2"},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.before);
        ASSERT_TRUE(ini.WriteINI(u"A", u"y", u"1"));
        EXPECT_EQ(ReadBytes(file), c.after) << testing::PrintToString(c.before);
    }
}

TEST_F(IniTest, AbsentValueRemovesTheKeyAndAbsentKeyTheSection) {
    WriteBytes(file, "[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nx=4\n");
    ASSERT_TRUE(ini.WriteINI(u"a", u"X", std::nullopt));
    EXPECT_EQ(ReadBytes(file), "[A]\ny=2\n[B]\nz=3\n[a]\n");
    ASSERT_TRUE(ini.WriteINI(u"A", std::nullopt, std::nullopt));
    EXPECT_EQ(ReadBytes(file), "[B]\nz=3\n");
    EXPECT_EQ(ini.ReadINI(u"A", u"y", u"gone"), u"gone");
    // Removing what is not there is no failure and creates no file.
    cIniControl missing(folder.U16("missing.ini"));
    EXPECT_TRUE(missing.WriteINI(u"A", u"x", std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing.ini")));
}

TEST_F(IniTest, AFailedWriteReturnsFalse) {
    cIniControl nowhere(folder.U16("no such folder/test.ini"));
    EXPECT_FALSE(nowhere.WriteINI(u"A", u"x", u"1"));
    EXPECT_EQ(nowhere.LastWriteError(),
              folder.File("no such folder/test.ini") + ": No such file or directory");
}

// A settings file that is a link to a missing file cannot be created: the
// write fails at once and says why, in a child so that a write that never
// ends fails the test rather than hangs it.
TEST_F(IniTest, AWriteThroughADanglingLinkFailsAtOnceWithThePathAndReason) {
    std::filesystem::create_symlink(folder.File("missing/Ventle.ini"), file);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        const bool written = ini.WriteINI(u"A", u"x", u"1");
        ::_exit(!written && ini.LastWriteError() == file + ": dangling symbolic link" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::is_symlink(file));
}

TEST_F(IniTest, RefusesLineBreaksThatWouldForgeOtherSettings) {
    WriteBytes(file, "[A]\nx=1\n");
    EXPECT_FALSE(ini.WriteINI(u"A", u"x", u"2\r\n[Setting.Main]\r\nLanguage=1"));
    EXPECT_FALSE(ini.WriteINI(u"A", u"y=z", u"2"));
    EXPECT_FALSE(ini.WriteINI(u"A]x", u"y", u"2"));
    EXPECT_EQ(ReadBytes(file), "[A]\nx=1\n");
}

TEST_F(IniTest, BooleanAndNumberReaders) {
    WriteBytes(file, "[A]\nt=True\nf=FALSE\nzero=0\none=1\nminus=-2\nword=yes\nempty=\n"
                     "big=99999999999999999999999\n");
    const struct {
        const char16_t* key;
        bool boolean; // read with default true
        long number;  // read with default 7
    } cases[] = {
        {u"t", true, 7},     {u"f", false, 7},      {u"zero", false, 0},
        {u"one", true, 1},   {u"minus", true, -2},  {u"word", true, 7},
        {u"empty", true, 7}, {u"missing", true, 7}, {u"big", true, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadBool(u"A", c.key, true), c.boolean) << Utf::ToUtf8(c.key);
        EXPECT_EQ(ini.ReadNumber(u"A", c.key, 7), c.number) << Utf::ToUtf8(c.key);
    }
    EXPECT_FALSE(ini.ReadBool(u"A", u"word", false));
}

TEST(IniCodePageTest, StoresTextInTheProgramsCodePage) {
    coretest::TemporarySettings settings(coretest::Cp932Settings);
    coretest::TempFolder folder;
    cIniControl ini(folder.U16("dic.dat"));
    ASSERT_TRUE(ini.WriteINI(u"日本", u"キー", u"値"));
    EXPECT_EQ(ReadBytes(folder.File("dic.dat")), "[\x93\xFA\x96{]\n\x83L\x81[=\x92l\n");
    EXPECT_EQ(ini.ReadINI(u"日本", u"キー", u""), u"値");
    // A character CP932 cannot hold, or holds only as the bytes of another
    // ("\u00A5" as "\\"), is not stored in a mangled form.
    EXPECT_FALSE(ini.WriteINI(u"日本", u"キー", u"\u00E9"));
    EXPECT_FALSE(ini.WriteINI(u"日本", u"キー", u"C:\u00A5x"));
    EXPECT_EQ(ini.ReadINI(u"日本", u"キー", u""), u"値");
}

TEST(IniCodePageTest, AFileWithAUtf8SignatureStaysUtf8UnderAnyCodePage) {
    coretest::TemporarySettings settings(coretest::Cp932Settings);
    coretest::TempFolder folder;
    const std::string file = folder.File("dic.dat");
    WriteBytes(file, "\xEF\xBB\xBF[a]\nkey=\"\xEF\xBD\x81\"\n");
    cIniControl ini(folder.U16("dic.dat"));
    EXPECT_EQ(ini.ReadINI(u"a", u"key", u""), u"\uFF41");
    ASSERT_TRUE(ini.WriteINI(u"a", u"new", u"\u00E9"));
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF[a]\nkey=\"\xEF\xBD\x81\"\nnew=\xC3\xA9\n");
}

TEST_F(IniTest, LinesThatDoNotDecodeAreKeptAsTheyWere) {
    const std::string foreign = "note=\xFF\xFE broken\n";
    WriteBytes(file, "[A]\n" + foreign + "x=1\n");
    ASSERT_TRUE(ini.WriteINI(u"A", u"x", u"2"));
    EXPECT_EQ(ReadBytes(file), "[A]\n" + foreign + "x=2\n");
}

TEST_F(IniTest, WritingReplacesTheFileAndKeepsItsPermissions) {
    WriteBytes(file, "[A]\nx=1\n");
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    ASSERT_TRUE(ini.WriteINI(u"A", u"x", u"2"));
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// Two processes writing different keys at the same time: every key of both survives.
TEST_F(IniTest, ConcurrentWritersKeepEachOthersKeys) {
    constexpr int KeysPerWriter = 150;
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            bool ok = true;
            for (int k = 0; k < KeysPerWriter; ++k)
                ok = ini.WriteINI(u"Shared",
                                  Utf::FromUtf8("w" + std::to_string(w) + "_" + std::to_string(k)),
                                  u"v") &&
                     ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        ::waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int missing = 0;
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < KeysPerWriter; ++k)
            missing += ini.ReadINI(u"Shared",
                                   Utf::FromUtf8("w" + std::to_string(w) + "_" + std::to_string(k)),
                                   u"missing") == u"missing";
    EXPECT_EQ(missing, 0);
}

} // namespace
