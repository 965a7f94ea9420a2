#include "core/text/TextFile.h"

#include "core/text/FileError.h"
#include "tests/support/CoreTestFiles.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using coretest::ReadBytes;
using coretest::WriteBytes;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    coretest::TemporarySettings settings;
    coretest::TempFolder folder;
    std::string file = folder.File("page.htm");
    std::u16string path = Utf::FromUtf8(file);

    size_t FilesInFolder() const {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
    }
};

// Each file is read as expected and written back with the format it was read
// in, byte for byte.
TEST_F(TextFileTest, RoundTrips) {
    const struct {
        const char* name;
        std::string bytes;
        std::u16string text;
        std::string encoding;
        std::u16string lineBreak;
    } cases[] = {
        {"code page, CR LF", "a, b\r\nc\r\n", u"a, b\r\nc", "UTF-8", u"\r\n"},
        {"LF only", "<p>\n\xE6\x97\xA5\n</p>\n", u"<p>\r\n日\r\n</p>", "UTF-8", u"\n"},
        {"CR only", "a\rb\r", u"a\r\nb", "UTF-8", u"\r"},
        {"UTF-16",
         std::string("\xFF\xFE"
                     "a\0b\0\r\0\n\0\xE5\x65\r\0\n\0",
                     16),
         u"ab\r\n日", "UTF-16LE", u"\r\n"},
        {"UTF-8 signature", "\xEF\xBB\xBF\xE3\x81\x82\n", u"あ", "UTF-8-BOM", u"\n"},
        {"no line break", "x\n", u"x", "UTF-8", u"\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.bytes);
        TextFormat format;
        EXPECT_EQ(ReadTextFile(path, &format), c.text) << c.name;
        EXPECT_EQ(TextOfFileBytes(path, c.bytes), c.text) << c.name << ", bytes read already";
        EXPECT_EQ(format.encoding, c.encoding) << c.name;
        EXPECT_EQ(format.lineBreak, c.lineBreak) << c.name;
        WriteTextFile(path, c.text, &format);
        EXPECT_EQ(ReadBytes(file), c.bytes) << c.name;
    }
}

// Bytes read already are decoded as the file would be, and an error names it.
TEST_F(TextFileTest, BytesReadAlreadyDecodeAsTheirFile) {
    EXPECT_EQ(TextOfFileBytes(path, "\r\n\n<p>a\nb</p>"), u"<p>a\r\nb</p>");
    for (const std::string& bytes : {std::string("<p>\xE3\x81</p>"), std::string("a\0b\0", 4)})
        try {
            TextOfFileBytes(path, bytes);
            ADD_FAILURE() << "no error for " << testing::PrintToString(bytes);
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
        }
}

// A long text is written in pieces; wherever a piece ends (CR LF, a lone CR,
// surrogate pairs and CR CR LF fall on every position of a piece's end here),
// the file holds what the text encoded in one piece gives, and a character
// that cannot be written in a late piece still leaves the old file alone.
TEST_F(TextFileTest, LongTextsAreWrittenAsOneWhole) {
    std::u16string text;
    while (text.size() < 2'100'000)
        text += u"ab\r\n\U0001F600\r\r\n\r";
    for (const std::u16string lineBreak : {u"\n", u"\r\n"}) {
        const TextFormat format{"UTF-8-BOM", lineBreak};
        WriteTextFile(path, text, &format, true);
        std::string whole = "\xEF\xBB\xBF";
        CodePage::AppendAsLines(text, lineBreak, "UTF-8", CodePage::Unencodable::Error, whole);
        EXPECT_TRUE(ReadBytes(file) == whole);
    }
    WriteBytes(file, "old\n");
    EXPECT_THROW(WriteTextFile(path, text + u"\xD800"), FileError);
    EXPECT_EQ(ReadBytes(file), "old\n");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A text given in parts is written as the parts joined would be, also where a
// part ends in the middle of a CR LF or of a surrogate pair.
TEST_F(TextFileTest, ATextInPartsIsWrittenAsTheWhole) {
    const std::vector<std::u16string> parts = {
        u"a\r",
        u"\nb",
        u"\xD83D",
        u"\xDE00\r",
        u"\r",
        u"",
        u"\n",
        u"\xD83D",
        u"\r",
        u"\n",
        u"x" + std::u16string(300'000, u'y') + u"\r",
        u"\n\r",
        u"\xD83D",
    };
    std::u16string joined;
    for (const auto& part : parts)
        joined += part;
    const TextFormat formats[] = {
        {"UTF-8", u"\n"}, {"UTF-8-BOM", u"\r\n"}, {"UTF-16LE", u"\r\n"}, {"CP932", u"\r"}};
    for (const auto& format : formats) {
        WriteTextFile(path, joined, &format, true);
        const std::string whole = ReadBytes(file);
        TextFileWriter writer(path, &format, true);
        for (const auto& part : parts)
            writer.Write(part);
        writer.Commit();
        EXPECT_TRUE(ReadBytes(file) == whole) << format.encoding;
    }
}

// Read a few bytes at a time, a UTF-8 or UTF-16 file gives what it gives read whole,
// wherever the chunks end: in a CR LF, in a character, in the empty lines at
// its start or in its last line break.
TEST_F(TextFileTest, ReadingInChunksGivesTheWholeText) {
    const struct {
        std::string bytes;
        std::u16string text;
        std::string encoding;
        std::u16string lineBreak;
    } cases[] = {
        {"\r\n\r\nab\r\ncd\r\n", u"ab\r\ncd", "UTF-8", u"\r\n"},
        {"a\rb\r\rc\n\nd\r", u"a\r\nb\r\n\r\nc\r\n\r\nd", "UTF-8", u"\r"},
        {"\xEF\xBB\xBF\n\nx\xE6\x97\xA5y\xF0\x9F\x98\x80\r\n", u"x日y\U0001F600", "UTF-8-BOM",
         u"\n"},
        {"\xE6\x97\xA5\r\n\r\n", u"日\r\n", "UTF-8", u"\r\n"},
        {"\r\n", u"", "UTF-8", u"\r\n"},
        {"one line", u"one line", "UTF-8", u"\n"},
        {std::string("\xFF\xFE\r\0\n\0a\0\r\0\x3D\xD8\x00\xDE\r\0", 16), u"\r\na\r\n\U0001F600",
         "UTF-16LE", u"\r\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.bytes);
        for (size_t chunk = 1; chunk <= 8; ++chunk) {
            TextFileReader reader(path, chunk);
            std::u16string text;
            while (reader.AppendNext(text)) {
            }
            EXPECT_TRUE(text == c.text) << testing::PrintToString(c.bytes) << " in " << chunk;
            EXPECT_EQ(reader.Format().encoding, c.encoding);
            EXPECT_TRUE(reader.Format().lineBreak == c.lineBreak) << chunk;
        }
    }
    // An undecodable byte is reported where it stands in the file.
    for (const std::string bytes : {"a\nb\xFF\xFF\xFF\xFF"
                                    "c",
                                    "a\nbc\xE6\x97"}) {
        WriteBytes(file, bytes);
        for (size_t chunk = 1; chunk <= 8; ++chunk) {
            try {
                TextFileReader reader(path, chunk);
                std::u16string text;
                while (reader.AppendNext(text)) {
                }
                ADD_FAILURE() << "no error in " << chunk;
            } catch (const FileError& error) {
                EXPECT_NE(error.Description().find("line 2 (byte "), std::string::npos)
                    << error.Description();
            }
        }
    }
}

// A file in a code page other than UTF-8 is read a chunk at a time too, and
// gives the same text wherever a chunk ends: inside a two-byte character, an
// escape sequence of a stateful code page or a CR LF.
TEST_F(TextFileTest, CodePageFilesAreReadInChunks) {
    const struct {
        const char* codePage;
        std::string bytes;
        std::u16string text;
        std::u16string lineBreak;
    } cases[] = {
        {"CP932",
         "\r\n\x82\xA0\x93\xFA\r\n\xB1"
         "a\r\n",
         u"あ日\r\nｱa", u"\r\n"},
        {"ISO-2022-JP", "\x1B$B$\"\x1B(B\ra\x1B$BF|\x1B(B\r", u"あ\r\na日", u"\r"},
    };
    for (const auto& c : cases) {
        coretest::TemporarySettings settings(std::string("[Setting.Main]\nCodePage=") + c.codePage);
        WriteBytes(file, c.bytes);
        for (size_t chunk = 1; chunk <= 8; ++chunk) {
            TextFileReader reader(path, chunk);
            std::u16string text;
            while (reader.AppendNext(text)) {
            }
            EXPECT_TRUE(text == c.text) << c.codePage << " in " << chunk;
            EXPECT_EQ(reader.Format().encoding, c.codePage);
            EXPECT_TRUE(reader.Format().lineBreak == c.lineBreak) << chunk;
        }
        WriteBytes(file, c.bytes + "\x80\x80");
        try {
            ReadTextFile(path);
            ADD_FAILURE() << "no error in " << c.codePage;
        } catch (const FileError& error) {
            EXPECT_TRUE(error.Description().ends_with("(byte " + std::to_string(c.bytes.size()) +
                                                      ") is not valid " + c.codePage))
                << error.Description();
        }
    }
    // A long page comes in more than one piece, so it is never whole in memory.
    coretest::TemporarySettings cp932(coretest::Cp932Settings);
    std::string page;
    while (page.size() < 3'000'000)
        page += "<p>\x93\xFA\x96\x7B</p>\r\n";
    WriteBytes(file, page);
    TextFileReader reader(path);
    std::u16string text;
    int pieces = 0;
    for (; reader.AppendNext(text); ++pieces)
        text.clear();
    EXPECT_GT(pieces, 1);
}

// What would read back as another encoding is not written so: a page in a
// single-byte code page that begins with the bytes of a byte-order mark has
// its first character as a reference, and a file with a NUL in every other
// byte is UTF-16 without its mark.
TEST_F(TextFileTest, NoFileReadsBackInAnotherEncoding) {
    coretest::TemporarySettings cp1252("[Setting.Main]\nCodePage=CP1252\n");
    const TextFormat format{"CP1252", u"\n"};
    for (const std::u16string start : {u"\u00FF\u00FE", u"\u00EF\u00BB\u00BF"}) {
        WriteTextFile(path, start + u"x", &format, true);
        EXPECT_EQ(ReadTextFile(path),
                  u"&#" + Utf::FromUtf8(std::to_string(start[0])) + u";" + start.substr(1) + u"x");
        EXPECT_THROW(WriteTextFile(path, start + u"x", &format), FileError);
    }
    const TextFormat utf8{"UTF-8", u"\n"};
    WriteTextFile(path, u"\uFEFFx", &utf8, true);
    EXPECT_EQ(ReadBytes(file), "&#65279;x\n");

    WriteBytes(file, std::string("<\0p\0>\0a\0", 8));
    try {
        ReadTextFile(path);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(error.Description().find("looks like UTF-16 without a byte-order mark"),
                  std::string::npos);
    }
}

// An ISO-2022-JP page is told by an escape in its first bytes: one whose
// first two-byte character comes later keeps it as a reference, and the page
// stays plain ASCII; an escape written early lets the later ones follow.
TEST_F(TextFileTest, AnIso2022JpPageIsReadBackAsItWasWritten) {
    const TextFormat format{"ISO-2022-JP", u"\n"};
    const std::u16string pad(PageEncoding::SniffBytes, u'a');
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {u"\u3042" + pad + u"\u3042",
         "\x1B$B$\"\x1B(B" + std::string(pad.size(), 'a') + "\x1B$B$\"\x1B(B\n"},
        {pad + u"\u3042\u3044", std::string(pad.size(), 'a') + "&#12354;&#12356;\n"},
        {pad.substr(4) + u"\u3042", std::string(pad.size() - 4, 'a') + "\x1B$B$\"\x1B(B\n"},
        {pad.substr(2) + u"\u3042", std::string(pad.size() - 2, 'a') + "&#12354;\n"},
    };
    for (const auto& [text, bytes] : cases) {
        TextFileWriter writer(path, &format, true);
        for (size_t at = 0; at < text.size(); at += 5000)
            writer.Write(std::u16string_view(text).substr(at, 5000));
        writer.Commit();
        const std::string written = ReadBytes(file);
        EXPECT_TRUE(written == bytes) << written.substr(written.size() - 40);
        const PageEncoding::Decision decision = PageEncoding::Decide(
            std::string_view(written).substr(0, PageEncoding::SniffBytes), "CP932", false);
        EXPECT_EQ(decision.encoding == "ISO-2022-JP", written.find('\x1B') != std::string::npos);
    }
    // Text that is not a page keeps its characters.
    WriteTextFile(path, pad + u"\u3042", &format);
    EXPECT_NE(ReadBytes(file).find("\x1B$B"), std::string::npos);
}

// A text abandoned half written (its making failed) leaves the old file, and
// nothing beside it, although its first parts have reached the disk.
TEST_F(TextFileTest, AWriterLeftWithoutCommitLeavesTheOldFile) {
    WriteBytes(file, "old\n");
    {
        TextFileWriter writer(path);
        writer.Write(std::u16string(1'000'000, u'x'));
    }
    EXPECT_EQ(ReadBytes(file), "old\n");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// Only regular files are read or replaced. A FIFO (which would wait for a
// writer forever), a device, a socket, a link to a descriptor and a dangling
// link are refused with a clear message, and none of them is changed.
TEST_F(TextFileTest, OnlyRegularFilesAreReadOrReplaced) {
    const std::string fifo = folder.File("fifo"), socket = folder.File("socket");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_symlink(fifo, folder.File("link-to-fifo"));
    std::filesystem::create_symlink("/proc/self/fd/1", folder.File("stdout"));
    std::filesystem::create_symlink(folder.File("missing"), folder.File("dangling"));
    std::vector<std::string> specials = {fifo, socket, folder.File("link-to-fifo")};
    // A device of its own, where the system lets this user make one.
    if (::mknod(folder.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        specials.push_back(folder.File("null"));
    const auto refused = [](const auto& operation, const std::string& name) {
        try {
            operation();
            ADD_FAILURE() << "no error for " << name;
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), name + ": not a regular file");
        }
    };
    for (const std::string& special : specials) {
        const std::u16string name = Utf::FromUtf8(special);
        refused([&] { ReadTextFile(name); }, special);
        refused([&] { ReadFileBytes(name); }, special);
    }
    specials.push_back(folder.File("stdout"));
    specials.push_back(folder.File("dangling"));
    // A descriptor reached through a linked folder, as /dev/fd/N is, even
    // when it stands for a regular file.
    WriteBytes(folder.File("open.htm"), "open\n");
    const int open = ::open(folder.File("open.htm").c_str(), O_RDONLY);
    std::filesystem::create_directory_symlink("/proc/self/fd", folder.File("fd"));
    specials.push_back(folder.File("fd/" + std::to_string(open)));
    const size_t files = FilesInFolder();
    for (const std::string& special : specials)
        refused([&] { WriteTextFile(Utf::FromUtf8(special), u"x"); }, special);
    ::close(listener);
    ::close(open);
    EXPECT_EQ(ReadBytes(folder.File("open.htm")), "open\n");

    EXPECT_EQ(FilesInFolder(), files);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_socket(socket));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("stdout")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("dangling")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

// A read that fails, however early, leaves no descriptor open: a window or
// the agent reads many files in its life.
TEST_F(TextFileTest, FailedReadsCloseTheirFiles) {
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    const auto before = openDescriptors();
    for (const std::string& bytes : {std::string("\xFF\xFE"
                                                 "a"),
                                     std::string("ok\n\x80\n")}) {
        WriteBytes(file, bytes);
        for (int i = 0; i < 100; ++i)
            EXPECT_THROW(ReadTextFile(path), FileError);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(TextFileTest, ReadsTheCodePageOfTheSetting) {
    coretest::TemporarySettings cp932(coretest::Cp932Settings);
    WriteBytes(file, "\x82\xA0\x93\xFA\r\n");
    TextFormat format;
    EXPECT_EQ(ReadTextFile(path, &format), u"あ日");
    EXPECT_EQ(format.encoding, "CP932");
    WriteTextFile(path, u"あ日", &format);
    EXPECT_EQ(ReadBytes(file), "\x82\xA0\x93\xFA\r\n");
}

TEST_F(TextFileTest, EmptyLeadingLinesAreDropped) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"\r\n\r\nx\r\n", u"x"},
        {"\n\nx\n\ny", u"x\r\n\r\ny"},
        {"\xEF\xBB\xBF\r\nx", u"x"},
        {"\r\n\r\n", u""},
        {"", u""},
        // A UTF-16 file keeps its lines.
        {std::string("\xFF\xFE\r\0\n\0x\0", 8), u"\r\nx"},
    };
    for (const auto& c : cases) {
        WriteBytes(file, c.bytes);
        EXPECT_EQ(ReadTextFile(path), c.text);
    }
}

TEST_F(TextFileTest, NewFilesUseTheCodePageAndLf) {
    WriteTextFile(path, u"a\r\nあ");
    EXPECT_EQ(ReadBytes(file), "a\n\xE3\x81\x82\n");
    coretest::TemporarySettings cp932(coretest::Cp932Settings);
    WriteTextFile(path, u"あ\r\n");
    EXPECT_EQ(ReadBytes(file), "\x82\xA0\n\n");
}

TEST_F(TextFileTest, UnencodableCharactersAreReferencesInHtmlAndAnErrorOtherwise) {
    coretest::TemporarySettings cp932(coretest::Cp932Settings);
    WriteBytes(file, "old\n");
    WriteTextFile(path, u"caf\u00E9", nullptr, true);
    EXPECT_EQ(ReadBytes(file), "caf&#233;\n");
    WriteBytes(file, "old\n");
    try {
        WriteTextFile(path, u"caf\u00E9");
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Path(), path);
        EXPECT_NE(error.Description().find("U+00E9"), std::string::npos) << error.what();
        EXPECT_NE(error.Description().find("CP932"), std::string::npos) << error.what();
    }
    EXPECT_EQ(ReadBytes(file), "old\n");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(TextFileTest, ErrorsNameTheFileAndTheReason) {
    const struct {
        std::string bytes; // empty: no file
        std::string description;
    } cases[] = {
        {"", "No such file or directory"},
        {"ok\n\x80\n", "not valid UTF-8"},
        {"\xEF\xBB\xBF\xC3(", "not valid UTF-8"},
        {"\xFF\xFE"
         "a",
         "middle of a UTF-16 character"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        if (!c.bytes.empty())
            WriteBytes(file, c.bytes);
        try {
            ReadTextFile(path);
            ADD_FAILURE() << "no error for " << c.description;
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_NE(error.Description().find(c.description), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()), file + ": " + error.Description());
        }
    }
    EXPECT_THROW(WriteTextFile(folder.U16("missing/x.htm"), u"x"), FileError);
}

// A Shift_JIS page read as UTF-8: the copy stops with a clear error before
// anything is written.
TEST_F(TextFileTest, AnUndecodableSourceGivesNoOutputFile) {
    WriteBytes(file, "<p>\x93\xFA\x96\x7B</p>\r\n");
    const std::u16string output = folder.U16("out.htm");
    try {
        WriteTextFile(output, ReadTextFile(path));
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), file + ": line 1 (byte 3) is not valid UTF-8");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.htm")));
}

TEST_F(TextFileTest, ReplacingKeepsPermissionsAndSymbolicLinks) {
    WriteBytes(file, "old\n");
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    const std::string link = folder.File("link.htm");
    std::filesystem::create_symlink(file, link);
    WriteTextFile(Utf::FromUtf8(link), u"new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(file), "new\n");
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(FilesInFolder(), 2u);
}

// Extended attributes (where access lists and security labels live) stay
// with the file when it is replaced.
TEST_F(TextFileTest, ReplacingKeepsExtendedAttributes) {
    WriteBytes(file, "old\n");
    const std::string note = "kept";
    if (::setxattr(file.c_str(), "user.note", note.data(), note.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no extended attributes";
    WriteTextFile(path, u"new");
    std::string value(16, '\0');
    const ssize_t length = ::getxattr(file.c_str(), "user.note", value.data(), value.size());
    ASSERT_GE(length, 0) << std::strerror(errno);
    value.resize(static_cast<size_t>(length));
    EXPECT_EQ(value, note);
    EXPECT_EQ(ReadBytes(file), "new\n");
}

// A file can only be replaced atomically by a new file beside it: in a
// folder the user cannot write, the message says so, and the file stays.
TEST_F(TextFileTest, AnUnwritableFolderIsNamedAsTheReason) {
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    const std::string locked = folder.File("locked");
    std::filesystem::create_directory(locked);
    const std::string page = locked + "/page.htm";
    WriteBytes(page, "old\n");
    std::filesystem::permissions(page, std::filesystem::perms(0666));
    std::filesystem::permissions(locked, std::filesystem::perms(0555));
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The superuser writes anywhere; another user does not.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        std::string message = "no error";
        try {
            WriteTextFile(Utf::FromUtf8(page), u"new");
        } catch (const FileError& error) {
            message = error.what();
        }
        const bool sent = ::write(pipe[1], message.data(), message.size()) >= 0;
        ::_exit(sent ? 0 : 3);
    }
    ::close(pipe[1]);
    std::string message(512, '\0');
    const ssize_t length = ::read(pipe[0], message.data(), message.size());
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    message.resize(static_cast<size_t>(std::max<ssize_t>(length, 0)));
    std::filesystem::permissions(locked, std::filesystem::perms(0755));
    EXPECT_EQ(message, page + ": cannot create a temporary file beside it (Permission denied)");
    EXPECT_EQ(ReadBytes(page), "old\n");
}

// A write that fails halfway (here: the file size limit stops it after 1000
// bytes) leaves the old file whole and no temporary file behind.
TEST_F(TextFileTest, AnInterruptedWriteLeavesTheOldFile) {
    WriteBytes(file, "old content\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteTextFile(path, std::u16string(100000, u'x'));
        } catch (const FileError&) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(ReadBytes(file), "old content\n");
    EXPECT_EQ(FilesInFolder(), 1u);
}

} // namespace

namespace {

// A run of many files takes the finished temporary files over and puts them
// in place itself; until then the destination keeps its old bytes.
TEST(AtomicFileDeferred, CommitHandsTheFinishedTemporaryOverAndLeavesTheDestination) {
    coretest::TempFolder folder;
    WriteBytes(folder.File("page.html"), "old");
    std::string temporary, target;
    AtomicFile::DeferCommits([&](const std::string& t, const std::string& d) {
        temporary = t;
        target = d;
    });
    {
        AtomicFile file(folder.U16("page.html"));
        file.Write("new");
        file.Commit();
    }
    AtomicFile::DeferCommits({});
    EXPECT_EQ(ReadBytes(folder.File("page.html")), "old");
    EXPECT_EQ(target, folder.File("page.html"));
    EXPECT_EQ(ReadBytes(temporary), "new");
    {
        AtomicFile file(folder.U16("page.html"));
        file.Write("direct");
        file.Commit();
    }
    EXPECT_EQ(ReadBytes(folder.File("page.html")), "direct");
}

} // namespace
