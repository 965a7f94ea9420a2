#include "ui/mailtag/FrmCreMA.h"

#include "UiTest.h"
#include "core/settings/Settings.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/HtmlDecode.h"
#include "ui/common/Presets.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/common/WindowLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Answer = QMessageBox::StandardButton;

const QString NotCopied = QStringLiteral("作成したメール送信タグをコピーしないで終了しますか？");
const QString Abort = QStringLiteral("メール送信タグの作成を中断しますか？");

class FrmCreMATest : public testing::Test {
protected:
    void SetUp() override {
        SetIsJapanese(true);
        Presets::Clear();
        Open();
    }
    void TearDown() override {
        wizard.reset();
        Presets::Clear();
    }

    FrmCreMA& Open() {
        wizard = std::make_unique<FrmCreMA>();
        wizard->show();
        return *wizard;
    }

    void Next() { wizard->Cmd[1]->click(); }
    void Back() { wizard->Cmd[0]->click(); }
    int Page() const { return wizard->CurrentPage(); }

    // From the welcome page to the format page, with the tag shown (not saved).
    void ToFormatPage(const QString& address = QStringLiteral("info@example.jp")) {
        Next();
        Next();
        wizard->Txt02->setText(address);
        Next();
        ASSERT_EQ(Page(), 3);
    }

    // Through the remaining pages to the finished tag.
    void Build(int format, int style, const QString& text = {}) {
        wizard->Combo->setCurrentIndex(format);
        Next();
        Click(wizard->Opt03[style]);
        Next();
        if (style != 0) {
            QtText::SetText(wizard->Txt04, QtText::FromQ(text));
            Next();
        }
        ASSERT_EQ(Page(), 6);
        Next();
        ASSERT_EQ(Page(), 8);
    }

    std::u16string Tag() const { return QtText::TextOf(wizard->Txt07); }

    void SaveInto(const QString& folder, const QString& name) {
        wizard->Opt01[1]->setChecked(true);
        wizard->Txt[0]->setText(folder);
        wizard->Txt[1]->setText(name);
    }

    // Finish: true when the wizard closed.
    bool Finish() {
        Next();
        return !wizard->isVisible();
    }

    std::u16string StoredFormat() const {
        return AppSettings().ReadINI(u"Setting.Main", u"EncodeType", u"(none)");
    }

    QString File(const char* name) const {
        return QString::fromStdString(settings.Folder().File(name));
    }

    coretest::TemporarySettings settings;
    FakeDesktop desktop;
    std::vector<std::u16string>& opened = desktop.opened;
    std::function<void()>& onOpen = desktop.whileOpening;
    std::unique_ptr<FrmCreMA> wizard;
    // The questions and warnings shown.
    AskedSince dialogs;
};

TEST_F(FrmCreMATest, OpensOnTheWelcomePageWithTheStoredFormat) {
    EXPECT_EQ(Page(), 0);
    EXPECT_FALSE(wizard->Cmd[0]->isEnabled());
    EXPECT_TRUE(wizard->Cmd[1]->isDefault());
    EXPECT_TRUE(wizard->Opt01[0]->isChecked());
    EXPECT_TRUE(wizard->Opt03[0]->isChecked());
    EXPECT_FALSE(wizard->Chk03->isChecked());
    EXPECT_FALSE(wizard->Chk03->isHidden());
    EXPECT_EQ(wizard->Combo->currentIndex(), 2);
    EXPECT_EQ(wizard->Lbl[21]->text(), QtText::ToEdit(FrmCreMA::FormatExplanation(2)));
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("メール送信タグの作成"));

    // A stored format outside the list (5 is none of its entries), or no
    // number at all, shows entry 2; format 7 stands at place 6.
    const struct {
        const char16_t* stored;
        int place;
    } stored[] = {{u"4", 4}, {u"7", 6}, {u"5", 2}, {u"9", 2}, {u"-1", 2}, {u"x", 2}};
    for (const auto& [value, place] : stored) {
        WriteSetting(Keys::EncodeTypeMainWindow, value);
        Open();
        EXPECT_EQ(wizard->Combo->currentIndex(), place) << QtText::ToQ(value).toStdString();
    }
}

TEST_F(FrmCreMATest, TheFormatListExplainsEachEntry) {
    for (int format = 0; format < 5; ++format) {
        wizard->Combo->setCurrentIndex(format);
        EXPECT_EQ(wizard->Lbl[21]->text(), QtText::ToEdit(FrmCreMA::FormatExplanation(format)));
    }
    EXPECT_EQ(wizard->Combo->itemText(4), QStringLiteral("JavaScript＋混合コード"));
    EXPECT_EQ(wizard->Lbl[21]->text().count(QChar(u'\n')), 2);
}

// The forms with hidden decoys follow the script forms: the tag brings the
// rule that hides its decoys, a saved tag of the script-file form gets its
// script file beside it, and the form, not the place, is stored.
TEST_F(FrmCreMATest, TheDecoyFormsBringTheirRuleAndScriptFile) {
    ASSERT_EQ(wizard->Combo->count(), 7);
    EXPECT_EQ(wizard->Combo->itemText(5), QStringLiteral("参照と隠しおとり"));
    EXPECT_EQ(wizard->Combo->itemText(6), QStringLiteral("スクリプトファイル"));
    wizard->Combo->setCurrentIndex(6);
    EXPECT_EQ(wizard->Lbl[21]->text(), QtText::ToEdit(FrmCreMA::FormatExplanation(7)));
    EXPECT_NE(wizard->Lbl[21]->text().indexOf(QStringLiteral("ventlecraft.js")), -1);

    ToFormatPage();
    Build(5, 0);
    const std::u16string shown = Tag();
    EXPECT_TRUE(shown.starts_with(u"<style>.vc-h{display:none}</style><a href=\""))
        << QtText::ToQ(shown).toStdString();
    EXPECT_NE(shown.find(u"<span class=\"vc-h\">"), std::u16string::npos);
    wizard->Cmd07[0]->click();
    EXPECT_TRUE(Finish());
    EXPECT_EQ(StoredFormat(), u"6");

    Open();
    SaveInto(File(""), QStringLiteral("tag.htm"));
    ToFormatPage();
    Build(6, 2, QStringLiteral("<b>info@example.jp</b>"));
    EXPECT_NE(Tag().find(u"data-vc=\""), std::u16string::npos);
    EXPECT_NE(Tag().find(u"<script src=\"ventlecraft.js\" defer></script>"), std::u16string::npos);
    const std::string script = coretest::ReadBytes(File("ventlecraft.js").toStdString());
    EXPECT_NE(script.find("data-vc"), std::string::npos);
    EXPECT_EQ(script.find("eval("), std::string::npos);
    EXPECT_TRUE(Finish());
    EXPECT_EQ(StoredFormat(), u"7");
}

TEST_F(FrmCreMATest, TheAddressStyleNeverVisitsTheTextPage) {
    ToFormatPage();
    Next();
    Next();
    EXPECT_EQ(Page(), 6);
    Back();
    EXPECT_EQ(Page(), 4);

    Click(wizard->Opt03[1]);
    Next();
    EXPECT_EQ(Page(), 5);
    Next(); // no text yet
    EXPECT_EQ(Page(), 5);
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("表示する文章が入力されていません。")});
    QtText::SetText(wizard->Txt04, u"Mail me");
    Next();
    EXPECT_EQ(Page(), 6);
    Back();
    EXPECT_EQ(Page(), 5);
    for (int page : {4, 3, 2, 1, 0}) {
        Back();
        EXPECT_EQ(Page(), page);
    }
    EXPECT_FALSE(wizard->Cmd[0]->isEnabled());
}

TEST_F(FrmCreMATest, EachStyleShowsItsPicture) {
    for (int style : {1, 2, 0}) {
        Click(wizard->Opt03[style]);
        const QPixmap picture = wizard->Img03->pixmap();
        ASSERT_FALSE(picture.isNull()) << style;
        EXPECT_EQ(picture.size(), QSize(319, 39));
        // Pictures differ from one another: each shows its own style.
        EXPECT_NE(
            picture.toImage(),
            QPixmap(QStringLiteral(":/mailtag/style%1.png").arg(101 + (style + 1) % 3)).toImage());
    }
}

TEST_F(FrmCreMATest, ThePageChecksWarnAndKeepTheInput) {
    Next();
    SaveInto({}, QStringLiteral("tag.htm"));
    EXPECT_TRUE(wizard->Frame[0]->isVisible());
    Next();
    wizard->Txt[0]->setText(File(""));
    wizard->Txt[1]->clear();
    Next();
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(dialogs.Texts(), (QStringList{QStringLiteral("保存先が入力されていません"),
                                            QStringLiteral("ファイル名が入力されていません")}));
    Click(wizard->Opt01[0]);
    EXPECT_FALSE(wizard->Frame[0]->isVisible());
    Next();

    Next();
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(dialogs.Texts(),
              QStringList{QStringLiteral("送信先メールアドレスを入力してください。")});
    const QString question =
        QStringLiteral("入力された文字列はメールアドレスでない可能性があります。\n続行しますか？");
    wizard->Txt02->setText(QStringLiteral(" not an address "));
    Presets::AnswerMessage(QMessageBox::No);
    Next();
    EXPECT_EQ(Page(), 2);
    Presets::AnswerMessage(QMessageBox::Yes);
    Next();
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(dialogs.Texts(), (QStringList{question, question}));
    EXPECT_EQ(wizard->Txt02->text(), QStringLiteral(" not an address "));

    // A cc entry meets the same rule.
    Back();
    wizard->Txt02->setText(QStringLiteral("a@b.jp"));
    wizard->TxtCc->setText(QStringLiteral("nobody"));
    Presets::AnswerMessage(QMessageBox::No);
    Next();
    EXPECT_EQ(Page(), 2);
    ASSERT_EQ(dialogs.Texts().size(), 1);
    wizard->TxtCc->setText(QStringLiteral("c@d.jp"));
    Next();
    EXPECT_EQ(Page(), 3);
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

TEST_F(FrmCreMATest, TheBrowseButtonFillsTheFolderUnlessCancelled) {
    Next();
    Click(wizard->Opt01[1]);
    Presets::AnswerFolder(u"/srv/pages");
    wizard->Cmd01->click();
    EXPECT_EQ(wizard->Txt[0]->text(), QStringLiteral("/srv/pages"));
    Presets::AnswerFolder(u"");
    wizard->Cmd01->click();
    EXPECT_EQ(wizard->Txt[0]->text(), QStringLiteral("/srv/pages"));
}

TEST_F(FrmCreMATest, PlainTextIsConvertedInThePageFormsOnly) {
    for (int format = 0; format <= 4; ++format) {
        Open();
        ToFormatPage();
        Build(format, 1, QStringLiteral("a<b"));
        const std::u16string tag = Tag();
        EXPECT_TRUE(tag.ends_with(format <= 2 ? u"</a>" : u"</script>")) << format;
        if (format <= 2) {
            EXPECT_EQ(tag.find(u"a<b"), std::u16string::npos) << format;
            EXPECT_EQ(tag.find(u"</a>"), tag.size() - 4) << format;
        } else {
            // The script's pieces joined: the text went in with the tag, its "<"
            // unconverted (the mixed form may write the letters as references).
            QString joined = QtText::ToQ(tag);
            joined.remove(QStringLiteral("\");\r\ndocument.write(\""));
            joined.replace(QStringLiteral("<\\/"), QStringLiteral("</"));
            const std::u16string written =
                HtmlDecode::DecodeReferences(QtText::FromQ(joined), false);
            EXPECT_NE(written.find(u">a<b</a>"), std::u16string::npos)
                << QtText::ToQ(written).toStdString();
        }
        EXPECT_EQ(
            wizard->Lbl[17]->text(),
            QStringLiteral("以下のタグをHTMLファイル内の使用したい部分に貼り付けてください。"));
        EXPECT_FALSE(wizard->Cmd[0]->isEnabled());
        EXPECT_FALSE(wizard->Cmd[2]->isEnabled());
        EXPECT_EQ(wizard->Cmd[1]->text(), QStringLiteral("完了(&E)"));
        wizard->Cmd07[0]->click();
        EXPECT_TRUE(Finish());
    }
}

TEST_F(FrmCreMATest, TheHeaderFieldsJoinTheTarget) {
    Next();
    Next();
    wizard->Txt02->setText(QStringLiteral("a@b.jp"));
    wizard->TxtSubject->setText(QStringLiteral("Hi & bye"));
    QtText::SetText(wizard->TxtBody, u"line1\r\nline2");
    Next();
    Build(0, 0);
    EXPECT_NE(
        HtmlDecode::DecodeReferences(Tag(), false)
            .find(u"\"mailto:a@b.jp?subject=Hi%20%26%20bye&body=line1%0D%0Aline2\">a@b.jp</a>"),
        std::u16string::npos)
        << QtText::ToQ(Tag()).toStdString();
}

TEST_F(FrmCreMATest, ClosingAsksAsTheTagRequires) {
    // Before a tag exists: the abort question; No keeps the wizard open.
    Presets::AnswerMessage(QMessageBox::No);
    wizard->Cmd[2]->click();
    EXPECT_TRUE(wizard->isVisible());
    Presets::AnswerMessage(QMessageBox::Yes);
    QTest::keyClick(wizard.get(), Qt::Key_Escape);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(dialogs.Texts(), (QStringList{Abort, Abort}));
    EXPECT_EQ(StoredFormat(), u"(none)");

    // A shown tag not copied: the copy question.
    Open();
    ToFormatPage();
    Build(4, 0);
    QTest::keyClick(wizard.get(), Qt::Key_Escape); // Cancel is disabled here
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    Presets::AnswerMessage(QMessageBox::No);
    EXPECT_FALSE(Finish());
    EXPECT_EQ(dialogs.Texts(), QStringList{NotCopied});
    wizard->Cmd07[0]->click();
    EXPECT_EQ(wizard->Lbl[18]->text(), QStringLiteral("作成したタグはコピーされました。"));
    EXPECT_EQ(desktop.clipboard, Tag());
    EXPECT_TRUE(Finish());
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    EXPECT_EQ(StoredFormat(), u"4");
    EXPECT_EQ(Open().Combo->currentIndex(), 4);

    // The tag emptied by hand: the abort question, and Yes writes no setting.
    WriteSetting(Keys::EncodeTypeMainWindow, u"1");
    ToFormatPage();
    Build(3, 0);
    wizard->Txt07->clear();
    Presets::AnswerMessage(QMessageBox::Yes);
    wizard->close();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(dialogs.Texts(), QStringList{Abort});
    EXPECT_EQ(StoredFormat(), u"1");
}

TEST_F(FrmCreMATest, ASavedTagNeedsNoQuestionAndShowsTheAbsolutePath) {
    SaveInto(QStringLiteral("."), QStringLiteral("tag.txt"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(File(""));
    ToFormatPage();
    Build(0, 0);
    QDir::setCurrent(previous);
    const QString path = File("tag.txt");
    EXPECT_EQ(wizard->Lbl[17]->text().toStdString(),
              QStringLiteral("作成されたメール送信タグは｢%1｣に保存されました。\n"
                             "以下はそのファイルの内容です。")
                  .arg(path)
                  .toStdString());
    EXPECT_EQ(coretest::ReadBytes(path.toStdString()), QtText::ToQ(Tag()).toStdString() + "\n");
    EXPECT_TRUE(Finish());
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    EXPECT_EQ(StoredFormat(), u"0");
}

TEST_F(FrmCreMATest, AFailedSaveIsReportedAndTheTagIsNotLostWithoutAQuestion) {
    SaveInto(File("missing"), QStringLiteral("tag.txt"));
    ToFormatPage();
    Build(2, 0);
    EXPECT_EQ(wizard->Lbl[17]->text(), QStringLiteral("作成したタグのセーブに失敗しました。"));
    EXPECT_FALSE(Tag().empty());
    Presets::AnswerMessage(QMessageBox::No);
    EXPECT_FALSE(Finish());
    EXPECT_EQ(dialogs.Texts(), QStringList{NotCopied});
}

TEST_F(FrmCreMATest, ANameThatLeadsElsewhereIsRefusedOnThePage) {
    Next();
    for (const char* name : {"../tag.htm", "sub/tag.htm", ".."}) {
        SaveInto(File(""), QString::fromLatin1(name));
        Next();
        EXPECT_EQ(Page(), 1) << name;
        EXPECT_FALSE(wizard->LblNameError->text().isEmpty()) << name;
        EXPECT_TRUE(wizard->LblNameError->isVisible()) << name;
    }
    wizard->Txt[1]->setText(QStringLiteral("tag.htm"));
    EXPECT_TRUE(wizard->LblNameError->text().isEmpty());
    Next();
    EXPECT_EQ(Page(), 2);
}

TEST_F(FrmCreMATest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    const QString path = File("tag.htm");
    coretest::WriteBytes(path.toStdString(), "keep me");
    SaveInto(File(""), QStringLiteral("tag.htm"));
    ToFormatPage();
    wizard->Combo->setCurrentIndex(0);
    Next();
    Next();
    ASSERT_EQ(Page(), 6);
    Presets::AnswerMessage(QMessageBox::No);
    Next();
    EXPECT_EQ(Page(), 6);
    EXPECT_EQ(coretest::ReadBytes(path.toStdString()), "keep me");
    EXPECT_TRUE(wizard->Cmd[0]->isEnabled());
    Presets::AnswerMessage(QMessageBox::Yes);
    Next();
    EXPECT_EQ(Page(), 8);
    EXPECT_EQ(coretest::ReadBytes(path.toStdString()), QtText::ToQ(Tag()).toStdString() + "\n");
    EXPECT_EQ(dialogs.Texts().size(), 2);
}

TEST_F(FrmCreMATest, PreviewFilesStayUntilTheWizardCloses) {
    ToFormatPage();
    Build(0, 0);
    wizard->Cmd07[1]->click();
    ASSERT_EQ(opened.size(), 1u);
    const QString page = QtText::ToQ(opened[0]);
    EXPECT_TRUE(page.endsWith(QStringLiteral(".htm")));
    EXPECT_NE(coretest::ReadBytes(page.toStdString()).find(QtText::ToQ(Tag()).toStdString()),
              std::string::npos);
    const std::vector<std::u16string> files = wizard->PreviewFiles();
    ASSERT_EQ(files.size(), 1u);
    for (const std::u16string& file : files)
        EXPECT_TRUE(QFileInfo::exists(QtText::ToQ(file)));
    // A browser that does not start, or dies at once, is told with the page.
    desktop.opens = false;
    wizard->Cmd07[1]->click();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(dialogs.Texts().back(), WindowLook::Text(107).arg(QtText::ToQ(opened[1])));
    wizard->Cmd07[0]->click();
    EXPECT_TRUE(Finish());
    const std::vector<std::u16string> all = wizard->PreviewFiles();
    wizard.reset();
    for (const std::u16string& file : all)
        EXPECT_FALSE(QFileInfo::exists(QtText::ToQ(file)));
}

TEST_F(FrmCreMATest, AClosePressedDuringThePreviewWaitsForIt) {
    ToFormatPage();
    Build(0, 0);
    wizard->Cmd07[0]->click();
    QPointer<FrmCreMA> alive(wizard.get());
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    FrmCreMA* raw = wizard.release();
    bool stillThere = false;
    onOpen = [&] {
        raw->close();
        raw->Cmd[1]->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        stillThere = alive && raw->isVisible();
    };
    raw->Cmd07[1]->click();
    EXPECT_TRUE(stillThere);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

} // namespace

TEST_F(FrmCreMATest, AnUnreadableLookAlikeFileStopsTheBuildWithItsReason) {
    const std::string strings = settings.Folder().File("strings.txt");
    coretest::WriteBytes(strings, "ex\xff\xfe"
                                  "ample\n");
    coretest::WriteBytes(settings.Folder().File("Ventle.ini"),
                         "[Setting.Main]\nCodePage=UTF-8\n[Setting.OCR]\nConvertDataType=2\n"
                         "CustomStrDataFile=" +
                             strings + "\n");
    ToFormatPage();
    wizard->Chk03->setChecked(true);
    wizard->Combo->setCurrentIndex(2);
    Next();
    Click(wizard->Opt03[0]);
    Next();
    ASSERT_EQ(Page(), 6);
    Next();
    EXPECT_EQ(Page(), 6);
    const QStringList asked = dialogs.Texts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("タグを作成できませんでした。")));
    EXPECT_TRUE(asked[0].contains(QStringLiteral("strings.txt")));
    EXPECT_TRUE(Tag().empty());
}
