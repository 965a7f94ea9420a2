#include "ui/dialogs/FrmOCRCfg.h"

#include "UiTest.h"
#include "core/settings/Settings.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"
#include "ui/common/Presets.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/common/WindowLook.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char* Dictionary = "[Strings]\r\nData1=a\r\nData2=b\r\nData3=c\r\n\r\n"
                         "[a]\r\n1=\"1\"\r\n2=\"2\"\r\n3=\"3\"\r\n4=\"4\"\r\n5=\"5\"\r\n"
                         "[b]\r\n1=\"q\"\r\n[c]\r\n1=\"z\"\r\n";

class FrmOCRCfgTest : public testing::Test {
protected:
    void SetUp() override {
        SetIsJapanese(true);
        Presets::Clear();
        Write("dic.dat", Dictionary);
        Write("strs.dat", "alpha\nbeta\n\ngamma\n");
        WriteSetting(Keys::CustomCharDicFileDialog, Path("dic.dat"));
        WriteSetting(Keys::CustomStrDataFileDialog, Path("strs.dat"));
    }
    void TearDown() override {
        dlg.reset();
        Presets::Clear();
    }

    FrmOCRCfg& Open() {
        dlg = std::make_unique<FrmOCRCfg>();
        dlg->show();
        return *dlg;
    }

    std::u16string Path(const char* name) const { return settings.Folder().U16(name); }
    void Write(const char* name, const std::string& bytes) const {
        coretest::WriteBytes(settings.Folder().File(name), bytes);
    }
    std::string Read(const char* name) const {
        return coretest::ReadBytes(settings.Folder().File(name));
    }
    std::u16string Stored(const SettingKey& key) const {
        return AppSettings().ReadINI(key.section, key.key, u"(none)");
    }
    std::u16string Box(const SafeTextEdit* box) const { return QtText::TextOf(box); }

    coretest::TemporarySettings settings;
    std::unique_ptr<FrmOCRCfg> dlg;
    AskedSince dialogs;
};

TEST_F(FrmOCRCfgTest, TheStoredChoiceSelectsAnOption) {
    const struct {
        const char16_t* stored;
        int option;
        bool stringsEnabled;
    } cases[] = {
        {nullptr, 0, false}, {u"1", 0, false}, {u"2", 1, true}, {u"3", 2, true}, {u"4", 0, false}};
    for (const auto& c : cases) {
        if (c.stored)
            WriteSetting(Keys::OCRConvertDataType, c.stored);
        FrmOCRCfg& d = Open();
        EXPECT_TRUE(d.Opt1[c.option]->isChecked());
        EXPECT_EQ(d.txtCustomStrs->isEnabled(), c.stringsEnabled);
        EXPECT_EQ(d.CmdFrame1[2]->isEnabled(), c.stringsEnabled);
    }
    Open().Cmd[0]->click();
    EXPECT_EQ(Stored(Keys::OCRConvertDataType), u"1");
}

TEST_F(FrmOCRCfgTest, LoadsEveryCustomStringAndTheEntries) {
    FrmOCRCfg& d = Open();
    EXPECT_EQ(Box(d.txtCustomStrs), u"alpha\r\nbeta\r\ngamma\r\n");
    EXPECT_EQ(d.Lbl[1]->text(), QStringLiteral("変換辞書ファイル : dic.dat"));
    EXPECT_EQ(d.Lbl[2]->text(), QStringLiteral("カスタム文字列ファイル : strs.dat"));
    ASSERT_EQ(d.ListChars->count(), 3);
    EXPECT_FALSE(d.txtAfterStrs->isEnabled());
    d.Opt1[2]->click();
    d.Cmd[0]->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Read("strs.dat"), "alpha\nbeta\ngamma\n");
    EXPECT_EQ(Stored(Keys::OCRConvertDataType), u"3");
}

TEST_F(FrmOCRCfgTest, LookAlikeEditsSurviveMovingBetweenEntriesAndOk) {
    FrmOCRCfg& d = Open();
    d.ListChars->setCurrentRow(0);
    EXPECT_TRUE(d.txtAfterStrs->isEnabled());
    EXPECT_EQ(Box(d.txtAfterStrs), u"1\r\n2\r\n3\r\n4\r\n5\r\n");
    // Two lines removed, one emptied in the middle, one with blanks.
    QtText::SetText(d.txtAfterStrs, u"1\r\n\r\n 3 \r\n5\r\n");
    d.ListChars->setCurrentRow(1);
    EXPECT_EQ(Box(d.txtAfterStrs), u"q\r\n");
    d.ListChars->setCurrentRow(0);
    EXPECT_EQ(Box(d.txtAfterStrs), u"1\r\n 3 \r\n5\r\n");
    d.Cmd[0]->click();
    const OcrDictionaryCopy written = OcrDictionaryCopy::Load(Path("dic.dat"));
    EXPECT_EQ(written.LookAlikes(u"a"), (std::vector<std::u16string>{u"1", u" 3 ", u"5"}));
    EXPECT_EQ(written.LookAlikes(u"b"), std::vector<std::u16string>{u"q"});
}

TEST_F(FrmOCRCfgTest, EntriesThatWouldBreakTheDictionaryAreRefusedWithTheReason) {
    FrmOCRCfg& d = Open();
    for (const char* entry : {"strings", "STRINGS", "a]", " x", "x ", "  ", "b"}) {
        Presets::AnswerInput(QString::fromUtf8(entry));
        d.CmdFrame3[0]->click();
        EXPECT_EQ(d.ListChars->count(), 3) << entry;
        const QStringList shown = dialogs.Texts();
        ASSERT_EQ(shown.size(), 2) << entry; // the input box and the reason
        EXPECT_FALSE(shown[1].isEmpty());
    }
    Presets::AnswerInput(QStringLiteral("d"));
    d.CmdFrame3[0]->click();
    EXPECT_EQ(d.ListChars->count(), 4);
    EXPECT_EQ(d.ListChars->currentRow(), 3);
    EXPECT_TRUE(Box(d.txtAfterStrs).empty());
}

TEST_F(FrmOCRCfgTest, DeletingSelectsTheEntryAboveAndAddedAgainItHasNoLookAlikes) {
    FrmOCRCfg& d = Open();
    d.ListChars->setCurrentRow(1);
    d.CmdFrame3[1]->click();
    ASSERT_EQ(d.ListChars->count(), 2);
    EXPECT_EQ(d.ListChars->currentRow(), 0);
    EXPECT_EQ(Box(d.txtAfterStrs), u"1\r\n2\r\n3\r\n4\r\n5\r\n");
    d.ListChars->setCurrentRow(0);
    d.CmdFrame3[1]->click();
    EXPECT_EQ(d.ListChars->currentRow(), -1);
    EXPECT_TRUE(Box(d.txtAfterStrs).empty());
    EXPECT_FALSE(d.txtAfterStrs->isEnabled());
    Presets::AnswerInput(QStringLiteral("a"));
    d.CmdFrame3[0]->click();
    EXPECT_TRUE(Box(d.txtAfterStrs).empty());
    d.Cmd[0]->click();
    const OcrDictionaryCopy written = OcrDictionaryCopy::Load(Path("dic.dat"));
    EXPECT_EQ(written.Entries(), (std::vector<std::u16string>{u"c", u"a"}));
}

TEST_F(FrmOCRCfgTest, ImportStartsOnANewLineAndExportWritesTheBox) {
    WriteSetting(Keys::OCRConvertDataType, u"2");
    FrmOCRCfg& d = Open();
    QtText::SetText(d.txtCustomStrs, u"one");
    Write("more.txt", "two\nthree\n");
    Presets::AnswerFile(Path("more.txt"));
    d.CmdFrame1[0]->click();
    EXPECT_EQ(Box(d.txtCustomStrs), u"one\r\ntwo\r\nthree\r\n");
    Presets::AnswerFile(Path("out.txt"));
    d.CmdFrame1[1]->click();
    EXPECT_EQ(Read("out.txt"), "one\ntwo\nthree\n");
    d.CmdFrame1[2]->click();
    EXPECT_TRUE(Box(d.txtCustomStrs).empty());
}

TEST_F(FrmOCRCfgTest, ChoosingAnotherDictionary) {
    Write("other.dat", "[Strings]\r\nData1=k\r\n[k]\r\n1=\"K\"\r\n");
    FrmOCRCfg& d = Open();
    Presets::AnswerFile(Path("other.dat"));
    d.CmdFrame2[0]->click();
    ASSERT_EQ(d.ListChars->count(), 1);
    EXPECT_EQ(d.ListChars->item(0)->text(), QStringLiteral("k"));
    // A name that does not exist yet keeps the entries; OK creates the file.
    Presets::AnswerFile(Path("new.dat"));
    d.CmdFrame2[0]->click();
    EXPECT_EQ(d.ListChars->count(), 1);
    d.Cmd[0]->click();
    EXPECT_EQ(OcrDictionaryCopy::Load(Path("new.dat")).LookAlikes(u"k"),
              std::vector<std::u16string>{u"K"});
    EXPECT_EQ(Stored(Keys::CustomCharDicFileDialog), Path("new.dat"));
    EXPECT_EQ(Read("dic.dat"), Dictionary);
}

// Paths stored with backslashes for separators find their files; a stored
// file that is not there is told with its path and not made anew on OK.
TEST_F(FrmOCRCfgTest, StoredPathsTheWindowsWayAreFoundOrTold) {
    std::filesystem::create_directory(settings.Folder().File("sub"));
    Write("sub/dic.dat", Dictionary);
    WriteSetting(Keys::CustomCharDicFileDialog, Path("sub\\dic.dat"));
    FrmOCRCfg& found = Open();
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    EXPECT_EQ(found.ListChars->count(), 3);
    EXPECT_EQ(found.Lbl[1]->text(), WindowLook::Text(642) + QStringLiteral("dic.dat"));

    WriteSetting(Keys::CustomCharDicFileDialog, u"C:\\dic\\my.dat");
    WriteSetting(Keys::CustomStrDataFileDialog, Path("gone.txt"));
    FrmOCRCfg& told = Open();
    EXPECT_EQ(dialogs.Texts(),
              (QStringList{WindowLook::Text(1213).arg(QStringLiteral("C:\\dic\\my.dat")),
                           WindowLook::Text(1214).arg(QtText::ToQ(Path("gone.txt")))}));
    EXPECT_FALSE(told.Frame[3]->isEnabled());
    told.Cmd[0]->click();
    EXPECT_FALSE(told.isVisible());
    EXPECT_EQ(Stored(Keys::CustomCharDicFileDialog), u"C:\\dic\\my.dat");
    EXPECT_EQ(Stored(Keys::CustomStrDataFileDialog), Path("gone.txt"));
    EXPECT_FALSE(std::filesystem::exists(settings.Folder().File("gone.txt")));
}

TEST_F(FrmOCRCfgTest, AFailedWriteKeepsTheDialogTheEditsAndTheSettings) {
    FrmOCRCfg& d = Open();
    Presets::AnswerFile(Path("missing/new.dat"));
    d.CmdFrame2[0]->click();
    d.ListChars->setCurrentRow(2);
    QtText::SetText(d.txtAfterStrs, u"edited\r\n");
    d.Cmd[0]->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(dialogs.Texts().size(), 2); // the picker and the failure
    EXPECT_EQ(Stored(Keys::CustomCharDicFileDialog), Path("dic.dat"));
    EXPECT_EQ(Stored(Keys::OCRConvertDataType), u"(none)");
    d.ListChars->setCurrentRow(0);
    d.ListChars->setCurrentRow(2);
    EXPECT_EQ(Box(d.txtAfterStrs), u"edited\r\n");
}

TEST_F(FrmOCRCfgTest, AnUnreadableDictionaryIsNeverWrittenOver) {
    std::filesystem::remove(settings.Folder().File("dic.dat"));
    std::filesystem::create_directory(settings.Folder().File("dic.dat"));
    FrmOCRCfg& d = Open();
    EXPECT_EQ(dialogs.Texts().size(), 1);
    EXPECT_FALSE(d.Frame[3]->isEnabled());
    d.Cmd[0]->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(std::filesystem::is_directory(settings.Folder().File("dic.dat")));
}

TEST_F(FrmOCRCfgTest, CancelAndTheCloseBoxChangeNothing) {
    for (bool closeBox : {false, true}) {
        FrmOCRCfg& d = Open();
        d.Opt1[2]->click();
        QtText::SetText(d.txtCustomStrs, u"changed\r\n");
        d.ListChars->setCurrentRow(0);
        d.CmdFrame3[1]->click();
        closeBox ? void(d.close()) : d.Cmd[1]->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(Read("dic.dat"), Dictionary);
        EXPECT_EQ(Read("strs.dat"), "alpha\nbeta\n\ngamma\n");
        EXPECT_EQ(Stored(Keys::OCRConvertDataType), u"(none)");
    }
}

} // namespace
