#include "core/ocr/OcrDataFiles.h"

#include "core/text/FileError.h"
#include "tests/support/CoreTestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::u16string>;

const char* Dictionary = "[Strings]\r\nData1=a\r\nData2=b\r\nData3=c\r\n\r\n"
                         "[a]\r\n1=\"x\"\r\n2=\"y\"\r\n[b]\r\n1=\"q\"\r\n[c]\r\n1=\"z\"\r\n";

class OcrDataFilesTest : public testing::Test {
protected:
    OcrDictionaryCopy Load(const std::string& bytes) {
        coretest::WriteBytes(settings.Folder().File("dic.dat"), bytes);
        return OcrDictionaryCopy::Load(settings.Folder().U16("dic.dat"));
    }
    // What a fresh read of the written bytes gives.
    OcrDictionaryCopy Reread(const OcrDictionaryCopy& copy) { return Load(copy.Bytes()); }

    coretest::TemporarySettings settings;
};

TEST_F(OcrDataFilesTest, LookAlikesAreStoredWithoutGapsAndKeepTheirBlanks) {
    OcrDictionaryCopy copy = Load(Dictionary);
    EXPECT_EQ(copy.Entries(), (Lines{u"a", u"b", u"c"}));
    EXPECT_EQ(copy.LookAlikes(u"a"), (Lines{u"x", u"y"}));
    copy.StoreLookAlikes(u"a", {u" lead", u"", u"trail ", u"\"q\"", u""});
    EXPECT_EQ(Reread(copy).LookAlikes(u"a"), (Lines{u" lead", u"trail ", u"\"q\""}));
    copy.StoreLookAlikes(u"b", {});
    EXPECT_TRUE(Reread(copy).LookAlikes(u"b").empty());
    EXPECT_EQ(Reread(copy).Entries(), (Lines{u"a", u"b", u"c"}));
}

TEST_F(OcrDataFilesTest, DeletingMovesTheLaterEntriesUp) {
    OcrDictionaryCopy copy = Load(Dictionary);
    copy.DeleteEntry(u"b");
    const OcrDictionaryCopy read = Reread(copy);
    EXPECT_EQ(read.Entries(), (Lines{u"a", u"c"}));
    EXPECT_EQ(read.LookAlikes(u"c"), Lines{u"z"});
    EXPECT_EQ(copy.Bytes().find("Data3"), std::string::npos);
    EXPECT_EQ(copy.Bytes().find("[b]"), std::string::npos);
    // Added again, the entry has no look-alikes of its old self.
    copy.AddEntry(u"b");
    EXPECT_EQ(Reread(copy).Entries(), (Lines{u"a", u"c", u"b"}));
    EXPECT_TRUE(Reread(copy).LookAlikes(u"b").empty());
}

TEST_F(OcrDataFilesTest, AMissingDictionaryIsEmptyAndAnUnreadableOneIsAnError) {
    EXPECT_TRUE(OcrDictionaryCopy::Load(settings.Folder().U16("none.dat")).Entries().empty());
    std::filesystem::create_directory(settings.Folder().File("folder.dat"));
    EXPECT_THROW(OcrDictionaryCopy::Load(settings.Folder().U16("folder.dat")), FileError);
}

TEST(CustomStringLines, EveryNonEmptyLineIsKept) {
    EXPECT_EQ(CustomStringLines(u"a\r\nb\r\n\r\nc"), u"a\r\nb\r\nc\r\n");
    EXPECT_EQ(CustomStringLines(u"\r\n\r\n x \r\n"), u" x \r\n");
    EXPECT_EQ(CustomStringLines(u""), u"");
}

TEST(DataFilePaths, EditsOfAnInstalledProgramGoToTheUsersFolder) {
    const struct {
        const char16_t* path;
        bool writable;
        const char16_t* written;
        const char16_t* stored;
    } cases[] = {
        {u"/opt/v/default_ocrdic.dat", true, u"/opt/v/default_ocrdic.dat", u"default_ocrdic.dat"},
        {u"/opt/v/default_ocrdic.dat", false, u"/home/u/.config/ventlecraft/default_ocrdic.dat",
         u"/home/u/.config/ventlecraft/default_ocrdic.dat"},
        {u"/home/u/mine.dat", false, u"/home/u/mine.dat", u"/home/u/mine.dat"},
        {u"/opt/v/sub/x.dat", true, u"/opt/v/sub/x.dat", u"sub/x.dat"},
        {u"/opt/vx/y.dat", true, u"/opt/vx/y.dat", u"/opt/vx/y.dat"},
    };
    for (const auto& c : cases) {
        const std::u16string written =
            EditableDataPath(c.path, u"/opt/v/", c.writable, u"/home/u/.config/ventlecraft/");
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(StoredDataPath(written, u"/opt/v/"), c.stored);
    }
}

// A path stored on Windows separates its folders with backslashes; a drive
// or a server names nothing here and stays as stored, so that it is told.
TEST(DataFilePaths, BackslashesOfAStoredPathAreFolderSeparators) {
    const coretest::TempFolder program;
    std::filesystem::create_directories(program.File("dic/sub"));
    coretest::WriteBytes(program.File("dic/my.dat"), "");
    coretest::WriteBytes(program.File("odd\\name.dat"), "");
    const std::u16string folder = program.U16("");
    const struct {
        const char16_t* stored;
        std::u16string read;
    } cases[] = {
        {u"dic\\my.dat", folder + u"dic/my.dat"},
        {u"dic\\sub\\..\\gone.dat", folder + u"dic/sub/../gone.dat"},
        {u"odd\\name.dat", folder + u"odd\\name.dat"}, // a file of that very name
        {u"dic/my.dat", folder + u"dic/my.dat"},
        {u"/abs/x.dat", u"/abs/x.dat"},
        {u"C:\\Users\\me\\my.dat", u"C:\\Users\\me\\my.dat"},
        {u"\\\\server\\share\\my.dat", u"\\\\server\\share\\my.dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadStoredDataPath(c.stored, folder), c.read);
}

// Only a file the settings name themselves is missed; the shipped default is
// the installation's.
TEST(DataFilePaths, AStoredFileThatIsNotThereIsMissing) {
    const coretest::TempFolder files;
    coretest::WriteBytes(files.File("here.dat"), "");
    const std::string here = files.File("here.dat");
    const struct {
        std::string settings;
        bool missing;
    } cases[] = {
        {"", false},
        {"[Setting.OCR]\nCustomCharDicFile=" + here + "\n", false},
        {"[Setting.OCR]\nCustomCharDicFile=" + files.File("gone.dat") + "\n", true},
        {"[Setting.OCR]\nCustomCharDicFile=C:\\dic\\my.dat\n", true},
    };
    for (const auto& c : cases) {
        const coretest::TemporarySettings settings(c.settings);
        EXPECT_EQ(ConfiguredDataFileMissing(Keys::CustomCharDicFileEngine), c.missing)
            << c.settings;
    }
}

} // namespace
