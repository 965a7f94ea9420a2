#include "ui/riskcheck/FrmRiskCheck.h"

#include "ModalDialog.h"
#include "UiTest.h"
#include "core/batch/RiskCheck.h"
#include "core/settings/cIniControl.h"
#include "core/text/Utf.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"
#include "ui/common/FileDropEdit.h"
#include "ui/common/Presets.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowLook.h"
#include "ui/main/FrmMain.h"
#include "ui/riskcheck/DlgAddRiskCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using coretest::ReadBytes;
using coretest::WriteBytes;

const std::string page =
    "<html><head><title>a@example.com</title>\r\n"
    "<script>var to = \"a@example.com\";</script></head><body>\r\n"
    "<p>Write to <a href=\"mailto:a@example.com?subject=Hi\">a@example.com</a> or "
    "b@example.com!</p>\r\n"
    "<form action=mailto:b@example.com><input type=hidden value='a@example.com'></form>\r\n"
    "</body></html>";
const std::string script = "<script>var to = \"a@example.com\";</script>";
// The script as the encoding methods leave it: the same value without a plain "@".
const std::string scriptRepaired = "<script>var to = \"a\\u0040example.com\";</script>";

class FrmRiskCheckTest : public testing::Test {
protected:
    void SetUp() override {
        Presets::Clear();
        WriteBytes(source, page);
        frm.show();
    }
    void TearDown() override { Presets::Clear(); }

    void Next() { frm.Cmd[1]->click(); }
    void Back() { frm.Cmd[0]->click(); }
    // From the welcome page through the scan.
    void Scan(const std::string& path) {
        Next();
        frm.TxtFileName->setText(QString::fromStdString(path));
        Next();
    }
    QString Warned() const {
        for (auto it = Presets::Record().rbegin(); it != Presets::Record().rend(); ++it)
            if (it->kind == Presets::Asked::Kind::Message)
                return it->text;
        return {};
    }
    // Adds an entry through the dialog; checked when asked.
    void Add(const QString& target, bool custom, const QString& replacement = {}) {
        ModalAnswer<DlgAddRiskCheck> answer([&](DlgAddRiskCheck& dlg) {
            dlg.txtAddData->setText(target);
            if (custom) {
                dlg.Opt[1]->click();
                dlg.txtAfter->setText(replacement);
            }
            dlg.Cmd[0]->click();
        });
        frm.CmdFrame03[0]->click();
        ASSERT_TRUE(answer.Answered());
    }
    void Check(int row) { frm.List->item(row)->setCheckState(Qt::Checked); }
    // Pages 4 to 8 with the method's option and the save settings.
    void RunRepair(int method, bool overwrite, const QString& folder = {},
                   const QString& name = {}) {
        Next();
        ASSERT_EQ(frm.CurrentPage(), 4);
        frm.ChkFrame04->setChecked(overwrite);
        frm.TxtSavePath->setText(folder);
        frm.TxtSaveName->setText(name);
        Next();
        ASSERT_EQ(frm.CurrentPage(), 5);
        frm.OptFrame05[method]->setChecked(true);
        frm.Chk05->setChecked(false);
        Next();
        ASSERT_EQ(frm.CurrentPage(), 6);
        Next();
    }

    // The window's texts as a Japanese user reads them.
    const bool japanese = (SetIsJapanese(true), true);
    coretest::TemporarySettings settings;
    coretest::TempFolder folder;
    std::string source = folder.File("page.html");
    FrmRiskCheck frm;
};

// No address is left in the page's source: the script's literal takes an
// escape under the encoding methods, and deletion takes it out.
void ExpectRepaired(const std::string& text, bool deleted) {
    EXPECT_EQ(text.find(scriptRepaired) == text.npos, deleted) << text;
    EXPECT_EQ(text.find("a@example.com"), text.npos) << text;
    EXPECT_EQ(text.find("b@example.com"), text.npos) << text;
}

TEST_F(FrmRiskCheckTest, AFullRunWithEachMethodOverwritesOrSavesAs) {
    // The summary's method line of each method, the decoy forms' last.
    const QStringList methodLines = {
        QStringLiteral("修正方法：通常コードでの符号化（JavaScript不使用）"),
        QStringLiteral("修正方法：JavaScript＋通常コードでの符号化"),
        QStringLiteral("修正方法：選択された非安全要素を削除"),
        QStringLiteral("修正方法：参照と隠しおとりでの符号化"),
        QStringLiteral("修正方法：参照と隠しおとり＋スクリプトファイル ventlecraft.js")};
    // A mail link without header fields, which the script file restores.
    std::string linked = page;
    linked.insert(linked.find("</body>"), "<a href=\"mailto:b@example.com\">mail</a>\r\n");
    for (int method = 0; method < 5; ++method) {
        for (const bool overwrite : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "method " << method << " overwrite " << overwrite);
            WriteBytes(source, linked);
            FrmRiskCheck run;
            run.show();
            run.Cmd[1]->click();
            run.TxtFileName->setText(QString::fromStdString(source));
            run.Cmd[1]->click();
            ASSERT_EQ(run.CurrentPage(), 3);
            ASSERT_EQ(run.List->count(), 2);
            EXPECT_TRUE(run.Lbl[9]->text().startsWith(QStringLiteral("スキャンの結果、2 個")));
            run.Cmd[1]->click();
            run.ChkFrame04->setChecked(overwrite);
            run.TxtSavePath->setText(QString::fromStdString(folder.Path().string()));
            run.TxtSaveName->setText(QStringLiteral("out.html"));
            run.Cmd[1]->click();
            run.OptFrame05[method]->setChecked(true);
            run.Chk05->setChecked(false);
            run.Cmd[1]->click();
            ASSERT_EQ(run.CurrentPage(), 6);
            const QStringList summary = run.txtSettings->toPlainText().split(u'\n');
            ASSERT_EQ(summary.size(), 4);
            EXPECT_EQ(summary[1], QStringLiteral("修正を行う項目数： 2"));
            EXPECT_EQ(summary[2].endsWith(QStringLiteral(" (上書き保存)")), overwrite);
            EXPECT_EQ(summary[3], methodLines[method]);
            run.Cmd[1]->click();
            ASSERT_EQ(run.CurrentPage(), 8);
            EXPECT_EQ(run.Lbl[21]->text(), QStringLiteral("作業完了！"));
            EXPECT_TRUE(run.Lbl[19]->text().startsWith(QStringLiteral("修正作業が完了しました")));
            EXPECT_EQ(run.Cmd[1]->text(), QStringLiteral("完了(&F)"));
            EXPECT_FALSE(run.Cmd[0]->isEnabled());
            EXPECT_FALSE(run.Cmd[2]->isEnabled());
            EXPECT_TRUE(run.CmdFrame08->isVisible());
            const std::string output = overwrite ? source : folder.File("out.html");
            ExpectRepaired(ReadBytes(output), method == 2);
            if (!overwrite) {
                EXPECT_EQ(ReadBytes(source), linked);
            }
            EXPECT_EQ(ReadBytes(output).find("<script type") != std::string::npos, method == 1);
            EXPECT_EQ(ReadBytes(output).find("<span class=\"vc-h\">") != std::string::npos,
                      method >= 3);
            // The script file the script-file form's page loads, beside it.
            EXPECT_EQ(std::filesystem::exists(folder.File("ventlecraft.js")), method == 4);
            run.Cmd[1]->click();
            EXPECT_FALSE(run.isVisible());
            std::filesystem::remove(folder.File("out.html"));
            std::filesystem::remove(folder.File("ventlecraft.js"));
        }
    }
}

TEST_F(FrmRiskCheckTest, AnAddressNoRepairReachesIsUncheckedAndNamedAtTheEnd) {
    WriteBytes(source, "<p>a@example.com</p><script>x = /b@example.com/;</script>");
    Scan(source);
    ASSERT_EQ(frm.List->count(), 2);
    EXPECT_EQ(frm.List->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(frm.List->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(frm.List->item(1)->text().contains(QStringLiteral("修正できません")));
    // Asked to repair it all the same, the window still does not claim success.
    for (bool check : {false, true}) {
        SCOPED_TRACE(check);
        WriteBytes(source, "<p>a@example.com</p><script>x = /b@example.com/;</script>");
        FrmRiskCheck run;
        run.show();
        run.Cmd[1]->click();
        run.TxtFileName->setText(QString::fromStdString(source));
        run.Cmd[1]->click();
        if (check)
            run.List->item(1)->setCheckState(Qt::Checked);
        run.Cmd[1]->click();
        run.ChkFrame04->setChecked(true);
        run.Cmd[1]->click();
        run.Cmd[1]->click();
        run.Cmd[1]->click();
        ASSERT_EQ(run.CurrentPage(), 8);
        EXPECT_NE(run.Lbl[21]->text(), QStringLiteral("作業完了！"));
        EXPECT_TRUE(run.Lbl[19]->text().contains(QStringLiteral("\n  b@example.com\n")))
            << run.Lbl[19]->text().toStdString();
        EXPECT_FALSE(run.Lbl[19]->text().contains(QStringLiteral("a@example.com")));
        EXPECT_EQ(ReadBytes(source).find("a@example.com"), std::string::npos);
    }
}

TEST_F(FrmRiskCheckTest, TheRepairedPageKeepsItsEncodingAndLineBreaks) {
    WriteBytes(source, "\xEF\xBB\xBF<p>\xE3\x81\x82 a@example.com</p>\r\n<p>x</p>\r\n");
    Scan(source);
    RunRepair(0, true);
    const std::string written = ReadBytes(source);
    EXPECT_EQ(written.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(written.find("\xE3\x81\x82"), std::string::npos);
    EXPECT_NE(written.find("</p>\r\n<p>x</p>\r\n"), std::string::npos);
}

TEST_F(FrmRiskCheckTest, AFailedWriteIsReportedAndTheFinishPageSaysNothingWasWritten) {
    Scan(source);
    RunRepair(0, false, QString::fromStdString(folder.Path().string()),
              QStringLiteral("missing/out.html"));
    EXPECT_TRUE(Warned().contains(QString::fromStdString(folder.File("missing/out.html"))));
    EXPECT_EQ(frm.CurrentPage(), 8);
    EXPECT_FALSE(frm.CmdFrame08->isVisible());
    EXPECT_TRUE(frm.Lbl[19]->text().contains(QStringLiteral("保存されていません")));
    EXPECT_NE(frm.Lbl[21]->text(), QStringLiteral("作業完了！"));
}

TEST_F(FrmRiskCheckTest, OverwritingAFileChangedSinceTheScanAsksFirst) {
    Scan(source);
    WriteBytes(source, page + "\r\n<p>edited later</p>");
    Presets::AnswerMessage(QMessageBox::No);
    RunRepair(0, true);
    EXPECT_EQ(frm.CurrentPage(), 6);
    EXPECT_EQ(ReadBytes(source), page + "\r\n<p>edited later</p>");
    Presets::AnswerMessage(QMessageBox::Yes);
    Next();
    EXPECT_EQ(frm.CurrentPage(), 8);
}

TEST_F(FrmRiskCheckTest, AFileThatCannotBeReadLeadsBackToTheFilePage) {
    const std::string missing = folder.File("missing.html");
    Scan(missing);
    EXPECT_EQ(frm.CurrentPage(), 1);
    EXPECT_TRUE(Warned().contains(QString::fromStdString(missing)));
    EXPECT_EQ(frm.TxtFileName->text(), QString::fromStdString(missing));
    EXPECT_TRUE(frm.Cmd[0]->isEnabled());
    EXPECT_TRUE(frm.Cmd[1]->isEnabled());
    EXPECT_TRUE(frm.Cmd[2]->isEnabled());
}

TEST_F(FrmRiskCheckTest, APageWithoutAddressesLeadsToManualEntries) {
    WriteBytes(source, "<p>nothing</p>");
    Scan(source);
    EXPECT_EQ(frm.CurrentPage(), 9);
    Back();
    EXPECT_EQ(frm.CurrentPage(), 1);
    EXPECT_EQ(frm.Cmd[1]->text(), QStringLiteral("次へ(&N) >"));
    Next();
    Next();
    EXPECT_EQ(frm.CurrentPage(), 3);
    EXPECT_EQ(frm.List->count(), 0);
}

TEST_F(FrmRiskCheckTest, AddedEditedAndDeletedEntriesReachTheRepairAsListed) {
    WriteBytes(source, "<p>Tel 03-1234 and Fax 03-9999, call now</p>");
    Scan(source);
    ASSERT_EQ(frm.CurrentPage(), 9);
    Next();
    Add(QStringLiteral("call"), false);
    Add(QStringLiteral("Tel 03-1234"), true, QStringLiteral("Tel (hidden)"));
    Add(QStringLiteral("Fax"), true, QStringLiteral("F"));
    ASSERT_EQ(frm.List->count(), 3);
    EXPECT_EQ(frm.List->item(0)->text(), QStringLiteral("call"));
    EXPECT_EQ(frm.List->item(1)->text(), QStringLiteral("Tel 03-1234 - 特定の文字列に置換"));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(frm.List->item(row)->checkState(), Qt::Unchecked);

    // An edited custom entry, checked before the edit, is applied with its new target.
    Check(1);
    frm.List->setCurrentRow(1);
    ModalAnswer<DlgAddRiskCheck> edit([](DlgAddRiskCheck& dlg) {
        EXPECT_FALSE(dlg.Opt[0]->isEnabled());
        EXPECT_TRUE(dlg.Opt[1]->isChecked());
        EXPECT_EQ(dlg.txtAfter->text(), QStringLiteral("Tel (hidden)"));
        dlg.txtAddData->setText(QStringLiteral("03-1234"));
        dlg.Cmd[0]->click();
    });
    frm.CmdFrame03[1]->click();
    ASSERT_TRUE(edit.Answered());
    EXPECT_EQ(frm.List->item(1)->text(), QStringLiteral("03-1234 - 特定の文字列に置換"));

    // A normal entry edited keeps its place and shows it was edited.
    frm.List->setCurrentRow(0);
    ModalAnswer<DlgAddRiskCheck> normal([](DlgAddRiskCheck& dlg) {
        EXPECT_FALSE(dlg.txtAfter->isEnabled());
        dlg.txtAddData->setText(QStringLiteral("now"));
        dlg.Cmd[0]->click();
    });
    frm.CmdFrame03[1]->click();
    EXPECT_EQ(frm.List->item(0)->text(), QStringLiteral("now - ユーザーによる修正済"));
    Check(0);

    // The last custom entry deleted: the edited one before it still applies.
    Check(2);
    frm.List->setCurrentRow(2);
    frm.CmdFrame03[2]->click();
    ASSERT_EQ(frm.List->count(), 2);
    RunRepair(2, true);
    const std::string written = ReadBytes(source);
    EXPECT_NE(written.find("Tel Tel (hidden) and Fax 03-9999"), std::string::npos) << written;
    EXPECT_EQ(written.find("now"), std::string::npos) << written;

    // The finish page opens the repaired file.
    FakeDesktop desktop;
    frm.CmdFrame08->click();
    EXPECT_EQ(desktop.opened, std::vector<std::u16string>{Utf::FromUtf8(source)});
    // A browser that does not start, or dies at once, is told with the page.
    desktop.opens = false;
    frm.CmdFrame08->click();
    EXPECT_EQ(Warned(), WindowLook::Text(107).arg(QString::fromStdString(source)));
}

TEST_F(FrmRiskCheckTest, ARescanForgetsTheStoredReplacements) {
    Scan(source);
    Add(QStringLiteral("Write"), true, QStringLiteral("W"));
    Check(2);
    Back();
    Next();
    ASSERT_EQ(frm.CurrentPage(), 3);
    EXPECT_EQ(frm.List->count(), 2);
    cIniControl store(frm.StoreFile());
    EXPECT_TRUE(RiskCheck::CustomStore(store).Targets().empty());
    RunRepair(0, true);
    EXPECT_NE(ReadBytes(source).find("Write"), std::string::npos);
}

TEST_F(FrmRiskCheckTest, TheStoreGoesWithTheWindow) {
    std::string store;
    {
        FrmRiskCheck other;
        store = Utf::ToUtf8(other.StoreFile());
        ASSERT_TRUE(std::filesystem::exists(store));
    }
    EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(FrmRiskCheckTest, TheSavePageChecksTheFolderAndAnExistingFile) {
    Scan(source);
    Next();
    frm.TxtSavePath->setText(QString::fromStdString(folder.File("nowhere")));
    frm.TxtSaveName->setText(QStringLiteral("out.html"));
    Next();
    EXPECT_EQ(frm.CurrentPage(), 4);
    EXPECT_TRUE(Warned().contains(QStringLiteral("フォルダが見つかりません")));

    WriteBytes(folder.File("out.html"), "keep");
    frm.TxtSavePath->setText(QString::fromStdString(folder.Path().string()));
    Presets::AnswerMessage(QMessageBox::No);
    Next();
    EXPECT_EQ(frm.CurrentPage(), 4);
    Presets::AnswerMessage(QMessageBox::Yes);
    Next();
    EXPECT_EQ(frm.CurrentPage(), 5);

    Back();
    frm.ChkFrame04->setChecked(true);
    EXPECT_FALSE(frm.TxtSavePath->isEnabled());
    EXPECT_FALSE(frm.CmdFrame04->isEnabled());
    frm.TxtSavePath->clear();
    Next();
    EXPECT_EQ(frm.CurrentPage(), 5);
}

// The wizard keeps the size it opened with through the scan and the pages
// after it.
TEST_F(FrmRiskCheckTest, TheWizardKeepsItsSizeThroughTheScan) {
    QCoreApplication::processEvents();
    const QSize opened = frm.size();
    Scan(source);
    ASSERT_EQ(frm.CurrentPage(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(frm.size(), opened);
    Check(0);
    RunRepair(0, true);
    ASSERT_EQ(frm.CurrentPage(), 8);
    QCoreApplication::processEvents();
    EXPECT_EQ(frm.size(), opened);
}

TEST_F(FrmRiskCheckTest, ClosingAsksByPage) {
    // Page 0: the scan question; No keeps the window.
    Presets::AnswerMessage(QMessageBox::No);
    frm.Cmd[2]->click();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(Warned(), QStringLiteral("HTMLファイルのスキャンを中止しますか？"));

    // Page 3 with nothing checked: "finish?" Yes, then the closing question No.
    Scan(source);
    for (int row = 0; row < frm.List->count(); ++row)
        frm.List->item(row)->setCheckState(Qt::Unchecked);
    Presets::AnswerMessage(QMessageBox::Yes);
    Presets::AnswerMessage(QMessageBox::No);
    Next();
    EXPECT_EQ(frm.CurrentPage(), 3);
    EXPECT_EQ(Warned(), QStringLiteral("非安全要素除去を中止しますか？"));
    EXPECT_TRUE(frm.isVisible());

    // Page 9 closes without a question.
    WriteBytes(source, "<p></p>");
    Back();
    Next();
    ASSERT_EQ(frm.CurrentPage(), 9);
    const std::size_t asked = Presets::Record().size();
    frm.close();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(Presets::Record().size(), asked);
}

// The main window's menu item opens the checker modally over it.
TEST(FrmRiskCheckStart, TheMainWindowsMenuItemOpensItModally) {
    coretest::TemporarySettings settings;
    FrmMain main;
    main.show();
    bool modal = false;
    QWidget* owner = nullptr;
    ModalAnswer<FrmRiskCheck> answer([&](FrmRiskCheck& checker) {
        modal = checker.isModal();
        owner = checker.parentWidget();
        checker.QDialog::done(QDialog::Rejected);
    });
    main.CFile[6]->trigger();
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(modal);
    EXPECT_EQ(owner, &main);
}

class DlgAddRiskCheckTest : public testing::Test {
protected:
    void SetUp() override {
        Presets::Clear();
        dlg.show();
    }
    coretest::TemporarySettings settings;
    DlgAddRiskCheck dlg;
};

TEST_F(DlgAddRiskCheckTest, PropertiesAndTheEnableRule) {
    EXPECT_EQ(dlg.CorrectMethod(), 0);
    EXPECT_FALSE(dlg.txtAfter->isEnabled());
    EXPECT_FALSE(dlg.Cmd[0]->isEnabled());
    dlg.txtAfter->setText(QStringLiteral("x"));
    EXPECT_FALSE(dlg.Cmd[0]->isEnabled());
    dlg.AddDataStr(u"  ");
    EXPECT_FALSE(dlg.Cmd[0]->isEnabled()); // blanks only would match every blank
    dlg.AddDataStr(u"a@b.jp");
    EXPECT_TRUE(dlg.Cmd[0]->isEnabled());

    dlg.CorrectMethod(1);
    EXPECT_TRUE(dlg.txtAfter->isEnabled());
    EXPECT_TRUE(dlg.chk->isEnabled());
    dlg.CorrectStr_EntityMode(1);
    EXPECT_EQ(dlg.CorrectStr_EntityMode(), 1);
    dlg.CorrectMethod(0);
    EXPECT_FALSE(dlg.txtAfter->isEnabled());
    EXPECT_EQ(dlg.CorrectStr(), u"x"); // kept, but disabled
    dlg.CorrectMethod(7);
    EXPECT_EQ(dlg.CorrectMethod(), 0);

    dlg.CorrectMethod(1);
    dlg.DataCorrectMode(true);
    EXPECT_FALSE(dlg.Opt[0]->isEnabled());
    EXPECT_FALSE(dlg.Opt[1]->isEnabled());
    EXPECT_TRUE(dlg.txtAfter->isEnabled());
}

TEST_F(DlgAddRiskCheckTest, EscapeAndTheCloseBoxCancel) {
    dlg.AddDataStr(u"a@b.jp");
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.AddDataStr(), u"");

    dlg.show();
    dlg.AddDataStr(u"a@b.jp");
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.AddDataStr(), u"");
}

TEST_F(DlgAddRiskCheckTest, AReplacementTargetTheStoreCannotKeepIsRefusedWithTheReason) {
    dlg.OtherTargets({u"Sales"});
    const struct {
        const char16_t* target;
        const char* reason;
    } cases[] = {
        {u"a]b", "「]」"},
        {u" lead", "空白"},
        {u"customconverttexts", "予約"},
        {u"SALES", "既に登録"},
    };
    dlg.CorrectMethod(1);
    for (const auto& c : cases) {
        dlg.AddDataStr(c.target);
        dlg.Cmd[0]->click();
        EXPECT_TRUE(dlg.isVisible()) << Utf::ToUtf8(c.target);
        EXPECT_TRUE(Presets::Record().back().text.contains(QString::fromUtf8(c.reason)))
            << Presets::Record().back().text.toStdString();
    }
    // The wizard's own method stores nothing, so only blanks are refused.
    dlg.CorrectMethod(0);
    dlg.AddDataStr(u"a]b");
    dlg.Cmd[0]->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.AddDataStr(), u"a]b");
}

} // namespace
