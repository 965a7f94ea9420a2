#include "UiTest.h"
#include "core/text/FileError.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"
#include "ui/common/FileDropEdit.h"
#include "ui/common/Presets.h"
#include "ui/common/QtText.h"
#include "ui/filetools/FrmFileEncrypt.h"
#include "ui/filetools/FrmRemoveMailtoLink.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

class FileToolDialogTest : public testing::Test {
protected:
    void SetUp() override {
        SetIsJapanese(true);
        Presets::Clear();
    }
    void TearDown() override {
        Presets::Clear();
        SetIsJapanese(true);
    }

    QString File(const char* name) const {
        return QString::fromStdString(settings.Folder().File(name));
    }
    void Write(const char* name, const std::string& bytes) const {
        coretest::WriteBytes(settings.Folder().File(name), bytes);
    }
    std::string Read(const char* name) const {
        return coretest::ReadBytes(settings.Folder().File(name));
    }

    coretest::TemporarySettings settings;
    AskedSince dialogs;
};

TEST_F(FileToolDialogTest, StartNeedsASourceAndADestinationOrOverwrite) {
    FrmFileEncrypt dlg;
    const struct {
        const char* source;
        const char* destination;
        bool overwrite;
        bool enabled;
    } cases[] = {
        {"", "", false, false},         {"", "b.htm", false, false},
        {"", "", true, false},          {"a.htm", "", false, false},
        {"a.htm", "", true, true},      {"a.htm", "b.htm", false, true},
        {"a.htm", "b.htm", true, true},
    };
    for (const auto& c : cases) {
        dlg.txtOrgFile->setText(QString::fromLatin1(c.source));
        dlg.txtNewFile->setText(QString::fromLatin1(c.destination));
        if (dlg.Chk[0]->isChecked() != c.overwrite)
            dlg.Chk[0]->click();
        EXPECT_EQ(dlg.Cmd[2]->isEnabled(), c.enabled)
            << c.source << " | " << c.destination << " | " << c.overwrite;
    }
}

TEST_F(FileToolDialogTest, OverwriteGreysTheDestinationAndKeepsItsText) {
    FrmRemoveMailtoLink dlg;
    dlg.txtNewFile->setText(QStringLiteral("out.htm"));
    dlg.Chk[0]->click();
    EXPECT_FALSE(dlg.txtNewFile->isEnabled());
    EXPECT_FALSE(dlg.Cmd[1]->isEnabled());
    dlg.Chk[0]->click();
    EXPECT_TRUE(dlg.txtNewFile->isEnabled());
    EXPECT_TRUE(dlg.Cmd[1]->isEnabled());
    EXPECT_EQ(dlg.txtNewFile->text(), QStringLiteral("out.htm"));
}

TEST_F(FileToolDialogTest, ThePickersFillTheirBoxUnlessCancelled) {
    FrmFileEncrypt dlg;
    Presets::AnswerFile(u"/srv/in.htm");
    dlg.Cmd[0]->click();
    Presets::AnswerFile(u"");
    dlg.Cmd[0]->click();
    Presets::AnswerFile(u"/srv/out.htm");
    dlg.Cmd[1]->click();
    EXPECT_EQ(dlg.txtOrgFile->text(), QStringLiteral("/srv/in.htm"));
    EXPECT_EQ(dlg.txtNewFile->text(), QStringLiteral("/srv/out.htm"));
    const std::vector<Presets::Asked> asked = dialogs.Next();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].title, QStringLiteral("符号化するファイルの選択"));
    EXPECT_EQ(asked[2].title, QStringLiteral("符号化後のファイルの保存先"));
    EXPECT_EQ(asked[0].filters, (QStringList{QStringLiteral("HTMLファイル(*.htm *.html)"),
                                             QStringLiteral("すべてのファイル(*.*)")}));
}

TEST_F(FileToolDialogTest, EncodingReportsTheFileInEitherLanguage) {
    Write("page.htm", "<p>mail a@b.jp</p>\n");
    for (bool japanese : {true, false}) {
        SetIsJapanese(japanese);
        FrmFileEncrypt dlg;
        dlg.txtOrgFile->setText(File("page.htm"));
        dlg.txtNewFile->setText(File("out.htm"));
        dlg.Cmd[2]->click();
        const std::vector<Presets::Asked> asked = dialogs.Next();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].icon, QMessageBox::Information);
        EXPECT_EQ(asked[0].text,
                  japanese ? File("page.htm") + QStringLiteral(" の符号化が完了しました。")
                           : File("page.htm") + QStringLiteral("\nThis File was Encrypted."));
        EXPECT_EQ(asked[0].title, japanese ? QStringLiteral("ページ全体の符号化")
                                           : QStringLiteral("Encrypt HTML File"));
        EXPECT_EQ(Read("out.htm").find("a@b.jp"), std::string::npos);
        EXPECT_NE(Read("out.htm").find("<p>"), std::string::npos);
        EXPECT_TRUE(dlg.Cmd[2]->isEnabled());
    }
}

TEST_F(FileToolDialogTest, EncodingThatLeavesAnAddressNamesItInsteadOfSuccess) {
    Write("page.htm", "<p>mail a@b.jp</p><script>var s = \"c@b.jp\";</script>\n");
    FrmFileEncrypt dlg;
    dlg.txtOrgFile->setText(File("page.htm"));
    dlg.txtNewFile->setText(File("out.htm"));
    dlg.Cmd[2]->click();
    const std::vector<Presets::Asked> asked = dialogs.Next();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(asked[0].text.startsWith(File("page.htm")));
    EXPECT_TRUE(asked[0].text.endsWith(QStringLiteral("\n  c@b.jp")))
        << asked[0].text.toStdString();
    EXPECT_FALSE(asked[0].text.contains(QStringLiteral("a@b.jp")));
}

TEST_F(FileToolDialogTest, NoAccessKeyTwiceInEitherLanguage) {
    for (bool japanese : {true, false}) {
        SetIsJapanese(japanese);
        FrmFileEncrypt encrypt;
        encrypt.show();
        EXPECT_EQ(AccessKeysUsedTwice(QStringLiteral("encrypt"), AccessKeyCaptions(&encrypt)),
                  std::vector<std::string>())
            << japanese;
        FrmRemoveMailtoLink removal;
        removal.show();
        EXPECT_EQ(AccessKeysUsedTwice(QStringLiteral("removal"), AccessKeyCaptions(&removal)),
                  std::vector<std::string>())
            << japanese;
    }
}

TEST_F(FileToolDialogTest, MailtoRemovalOverwritesInEitherLanguage) {
    SetIsJapanese(false);
    Write("page.htm", "<a href=\"mailto:a@b.jp\">write</a>\n");
    FrmRemoveMailtoLink dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Remove mailto Links"));
    const std::pair<QString, const char*> shown[] = {
        {dlg.Lbl[0]->text(), "File to process(&F) :"},
        {dlg.Cmd[0]->text(), "Select File(&E)..."},
        {dlg.Lbl[1]->text(), "Save Path(&S) :"},
        {dlg.Cmd[1]->text(), "Select File(&A)..."},
        {dlg.Chk[0]->text(), "Overwrite the original file(&R)"},
        {dlg.Chk[1]->text(), "Use the OCR defence(&P)"},
        {dlg.Cmd[2]->text(), "Start(&T)"},
        {dlg.Cmd[3]->text(), "Quit(&Q)"},
    };
    for (const auto& [text, expected] : shown)
        EXPECT_EQ(text, QString::fromUtf8(expected));
    EXPECT_TRUE(dlg.Chk[1]->isVisibleTo(&dlg));
    dlg.txtOrgFile->setText(File("page.htm"));
    dlg.Chk[0]->click();
    dlg.Cmd[2]->click();
    const std::vector<Presets::Asked> asked = dialogs.Next();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("The mailto links have been removed."));
    EXPECT_EQ(Read("page.htm").find("mailto:"), std::string::npos);
    EXPECT_NE(Read("page.htm").find("write"), std::string::npos);
}

TEST_F(FileToolDialogTest, AFileErrorIsAWarningAndNoCompletion) {
    Write("page.htm", "<p>x</p>\n");
    const struct {
        const char* what;
        std::unique_ptr<FileToolDialog> dlg;
        const char* source;
        const char* destination;
    } cases[] = {
        {"encoding a missing source", std::make_unique<FrmFileEncrypt>(), "missing.htm", "o.htm"},
        {"removing from a missing source", std::make_unique<FrmRemoveMailtoLink>(), "missing.htm",
         "o.htm"},
        {"encoding into a missing folder", std::make_unique<FrmFileEncrypt>(), "page.htm",
         "no/o.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.dlg->txtOrgFile->setText(File(c.source));
        c.dlg->txtNewFile->setText(File(c.destination));
        c.dlg->Cmd[2]->click();
        const std::vector<Presets::Asked> asked = dialogs.Next();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(asked[0].text.startsWith(File(c.source).section('/', 0, -2)))
            << asked[0].text.toStdString();
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral(": ")));
        EXPECT_TRUE(c.dlg->Cmd[2]->isEnabled());
    }
}

TEST_F(FileToolDialogTest, StartIsDisabledAndProgressShownWhileTheToolRuns) {
    bool startEnabledDuringRun = true;
    QString shownDuringRun;
    FileToolDialog* self = nullptr;
    FileToolDialog dlg(nullptr, {.textId = 600,
                                 .ownWindow = true,
                                 .run =
                                     [&](const std::u16string&, const std::u16string&, bool,
                                         const ProgressCallback& progress) {
                                         startEnabledDuringRun = self->Cmd[2]->isEnabled();
                                         progress(1, 4);
                                         shownDuringRun = self->LblProgress->text();
                                         throw FileError(u"/x", "broken");
                                     },
                                 .completion = [](const std::u16string&) { return QString(); }});
    self = &dlg;
    dlg.txtOrgFile->setText(QStringLiteral("a"));
    dlg.Chk[0]->click();
    dlg.Cmd[2]->click();
    EXPECT_FALSE(startEnabledDuringRun);
    EXPECT_EQ(shownDuringRun, QStringLiteral("25%"));
    EXPECT_TRUE(dlg.LblProgress->text().isEmpty());
    EXPECT_TRUE(dlg.Cmd[2]->isEnabled());
    ASSERT_EQ(dialogs.Next().size(), 1u);
}

} // namespace
