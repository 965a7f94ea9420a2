#include "ui/dialogs/FrmMenu.h"

#include "ModalDialog.h"
#include "UiTest.h"
#include "core/settings/Settings.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/LocaleEnvironment.h"
#include "ui/common/HelpFile.h"
#include "ui/common/Presets.h"
#include "ui/common/QtText.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/common/WindowLook.h"
#include "ui/dialogs/FrmTutrial.h"
#include "ui/filetools/FrmFileEncrypt.h"
#include "ui/filetools/FrmRemoveMailtoLink.h"
#include "ui/mailtag/FrmCreMA.h"
#include "ui/main/FrmMain.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The top-level windows of a class that are shown now.
template <typename Window> std::vector<Window*> Shown() {
    std::vector<Window*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            shown.push_back(window);
    return shown;
}

// A window owned by another goes with its owner: the list is taken first,
// and a window already deleted that way is skipped.
void CloseAllOpened() {
    std::vector<QPointer<QWidget>> opened;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->testAttribute(Qt::WA_DeleteOnClose))
            opened.emplace_back(widget);
    for (const QPointer<QWidget>& widget : opened)
        delete widget.data();
}

class FrmMenuTest : public testing::Test {
protected:
    void SetUp() override {
        SetIsJapanese(true);
        Presets::Clear();
    }
    void TearDown() override {
        launcher.reset();
        CloseAllOpened();
        Presets::Clear();
        SetIsJapanese(true);
    }

    FrmMenu& Open() {
        launcher = std::make_unique<FrmMenu>();
        launcher->show();
        return *launcher;
    }

    std::u16string Stored(const SettingKey& key) const {
        return AppSettings().ReadINI(key.section, key.key, u"(none)");
    }

    // A Japanese user's desktop, until a test says otherwise.
    coretest::LocaleEnvironment locale{"ja_JP.UTF-8"};
    coretest::TemporarySettings settings;
    FakeDesktop desktop;
    std::unique_ptr<FrmMenu> launcher;
    ModalAnswer<QWidget> modals{EndModal, Answers::Every};
    AskedSince dialogs;
};

TEST_F(FrmMenuTest, FirstStartSpeaksTheLocalesLanguage) {
    {
        const coretest::LocaleEnvironment english("en_US.UTF-8");
        FrmMenu& m = Open();
        EXPECT_EQ(m.windowTitle(), QStringLiteral("Choice of work to carry out"));
        EXPECT_EQ(m.Cbo->currentIndex(), 1);
        m.Cmd[1]->click();
        EXPECT_EQ(Stored(Keys::Language), u"1");
        WriteSetting(Keys::Language, u"");
    }
    FrmMenu& m = Open();
    EXPECT_EQ(m.windowTitle(), QStringLiteral("実行する作業の選択"));
    EXPECT_EQ(m.List->count(), 11);
    EXPECT_EQ(m.List->currentRow(), -1);
    EXPECT_EQ(m.List->item(0)->text(), QStringLiteral("メール送信タグの作成"));
    EXPECT_EQ(m.Lbl[0]->text(),
              QStringLiteral("左のリストから、実行する作業を選択してください。\n"
                             "何もしないで終了する場合は、キャンセルをクリックしてください。"));
    EXPECT_FALSE(m.Chk->isChecked());
    EXPECT_FALSE(m.Cbo->isVisible());

    m.Cmd[0]->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("実行する作業を選択してください。\n"
                                                          "何もしないで終了する場合は、キャンセルを"
                                                          "クリックしてください。")});
    // A double click with nothing selected does nothing.
    emit m.List->itemDoubleClicked(nullptr);
    QTest::qWait(20);
    EXPECT_TRUE(m.isVisible());
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

TEST_F(FrmMenuTest, TheStoredLanguageIsShownAndWrittenBackAsTwoValues) {
    const struct {
        const char16_t* stored;
        bool japanese;
        const char16_t* written;
    } cases[] = {
        {u"0", true, u"0"}, {u"1", false, u"1"}, {u"7", false, u"1"}, {u"-1", false, u"1"}};
    for (const auto& c : cases) {
        WriteSetting(Keys::Language, c.stored);
        FrmMenu& m = Open();
        EXPECT_EQ(IsJapanese(), c.japanese);
        EXPECT_EQ(m.Cbo->currentIndex(), c.japanese ? 0 : 1);
        EXPECT_EQ(m.windowTitle(), c.japanese ? QStringLiteral("実行する作業の選択")
                                              : QStringLiteral("Choice of work to carry out"));
        EXPECT_EQ(m.List->item(8)->text(), c.japanese ? QStringLiteral("mailtoリンクの解除")
                                                      : QStringLiteral("Remove mailto Links"));
        m.Cmd[1]->click();
        EXPECT_EQ(Stored(Keys::Language), c.written);
    }
}

TEST_F(FrmMenuTest, ClosingStoresDoNotShowAgain) {
    Open().Chk->click();
    QTest::keyClick(launcher.get(), Qt::Key_Escape);
    EXPECT_FALSE(launcher->isVisible());
    EXPECT_EQ(Stored(Keys::NoShowMenuTaskDialog), u"1");
    EXPECT_TRUE(Open().Chk->isChecked());
    launcher->Chk->click();
    launcher->close();
    EXPECT_EQ(Stored(Keys::NoShowMenuTaskDialog), u"0");
}

// Opened from the main window at first start (nothing stored, so the
// start-up opens the main window) and cancelled, it changes nothing.
TEST_F(FrmMenuTest, ClosingWithTheBoxUntouchedLeavesTheStartUpAsItWas) {
    Open();
    QTest::keyClick(launcher.get(), Qt::Key_Escape);
    EXPECT_EQ(Stored(Keys::NoShowMenuTaskDialog), u"(none)");
}

TEST_F(FrmMenuTest, SelectingShowsTheDescription) {
    FrmMenu& m = Open();
    m.List->setCurrentRow(FrmMenu::Convert);
    EXPECT_TRUE(
        m.Lbl[0]->text().startsWith(QStringLiteral("HTMLファイル上にメールアドレスを表示する")));
    m.List->setCurrentRow(FrmMenu::OcrSettings);
    EXPECT_EQ(m.Lbl[0]->text(),
              QStringLiteral(
                  "OCR（光学式読取装置）対策機能を使用しての変換設定に関しての設定を行います。"));
}

TEST_F(FrmMenuTest, TheTutorialAndTheAboutBoxOpenOnSelection) {
    FrmMenu& m = Open();
    m.List->setCurrentRow(FrmMenu::Help);
    QTest::keyClick(m.List, Qt::Key_Down);
    ASSERT_EQ(m.List->currentRow(), FrmMenu::Tutorial);
    ASSERT_TRUE(modals.WaitForMore(0));
    EXPECT_EQ(modals.AnsweredClasses().back(), QStringLiteral("FrmTutrial"));
    EXPECT_EQ(m.Lbl[0]->text().left(9), QStringLiteral("左のリストから、実"));
    m.List->setCurrentRow(FrmMenu::About);
    ASSERT_TRUE(modals.WaitForMore(1));
    EXPECT_EQ(modals.AnsweredClasses().back(), QStringLiteral("Frmver"));
    // OK on the entry afterwards only asks for a choice.
    m.Cmd[0]->click();
    EXPECT_EQ(dialogs.Texts().size(), 1);
    emit m.List->itemDoubleClicked(m.List->currentItem());
    QTest::qWait(20);
    EXPECT_EQ(modals.AnsweredClasses().size(), 2u);
    EXPECT_TRUE(m.isVisible());
}

TEST_F(FrmMenuTest, TakingOverWindowsOpenOwnerlessAndTheLauncherCloses) {
    const struct {
        FrmMenu::Task task;
        std::function<bool()> shown;
    } cases[] = {
        {FrmMenu::MailTag, [] { return Shown<FrmCreMA>().size() == 1; }},
        {FrmMenu::Convert, [] { return Shown<FrmMain>().size() == 1; }},
        {FrmMenu::RiskCheck, [] { return Shown<FrmRiskCheck>().size() == 1; }},
        {FrmMenu::EncodePage, [] { return Shown<FrmFileEncrypt>().size() == 1; }},
        {FrmMenu::RemoveMailto, [] { return Shown<FrmRemoveMailtoLink>().size() == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.task));
        FrmMenu& m = Open();
        m.List->setCurrentRow(c.task);
        m.Cmd[0]->click();
        EXPECT_TRUE(c.shown());
        EXPECT_FALSE(m.isVisible());
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget != &m) {
                EXPECT_EQ(widget->parentWidget(), nullptr);
            }
        }
        CloseAllOpened();
    }
    // A double click opens too, once the click is over.
    FrmMenu& m = Open();
    m.List->setCurrentRow(FrmMenu::EncodePage);
    emit m.List->itemDoubleClicked(m.List->currentItem());
    EXPECT_TRUE(m.isVisible());
    QTest::qWait(20);
    EXPECT_EQ(Shown<FrmFileEncrypt>().size(), 1u);
    EXPECT_FALSE(m.isVisible());
}

TEST_F(FrmMenuTest, HelpOpensThePageAndTheLauncherStays) {
    ASSERT_TRUE(HelpFile::Exists());
    FrmMenu& m = Open();
    m.List->setCurrentRow(FrmMenu::Help);
    m.Cmd[0]->click();
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], HelpFile::Path());
    EXPECT_TRUE(m.isVisible());
    desktop.opens = false;
    m.Cmd[0]->click();
    // A page nothing could open is named, so the user can open it by hand.
    const QStringList shown = dialogs.Texts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith(QtText::ToQ(HelpFile::Path())));
}

// Every item of the launcher and of the main window's menus that stands for
// a window finds one behind it.
TEST_F(FrmMenuTest, TheConfiguringTasksOpenModallyAndTheLauncherStays) {
    FrmMenu& m = Open();
    const std::pair<FrmMenu::Task, const char*> cases[] = {{FrmMenu::Settings, "FrmSetting"},
                                                           {FrmMenu::OcrSettings, "FrmOCRCfg"}};
    for (const auto& [task, window] : cases) {
        m.List->setCurrentRow(task);
        const std::size_t before = modals.AnsweredClasses().size();
        m.Cmd[0]->click();
        ASSERT_GT(modals.AnsweredClasses().size(), before) << window;
        EXPECT_EQ(modals.AnsweredClasses().back(), QString::fromLatin1(window));
        EXPECT_TRUE(m.isVisible());
    }
}

// Where the agent has no icon, the launcher and the main window's settings
// menu start and stop it, each saying what a choice does now.
TEST_F(FrmMenuTest, TheLauncherAndTheMainWindowStartAndStopTheAgent) {
    FrmMenu& m = Open();
    QListWidgetItem* entry = m.List->item(FrmMenu::Agent);
    EXPECT_EQ(entry->text(), QStringLiteral("クリップボード監視エージェントの開始"));
    m.List->setCurrentRow(FrmMenu::Agent);
    EXPECT_TRUE(m.Lbl[0]->text().startsWith(QStringLiteral("コピーした文字列の")));
    m.Cmd[0]->click();
    EXPECT_EQ(desktop.agentsStarted, 1);
    EXPECT_EQ(entry->text(), QStringLiteral("クリップボード監視エージェントの停止"));
    EXPECT_TRUE(m.isVisible());
    emit m.List->itemDoubleClicked(entry);
    QTest::qWait(20);
    EXPECT_EQ(desktop.agentsStopped, 1);
    EXPECT_EQ(entry->text(), QStringLiteral("クリップボード監視エージェントの開始"));
    desktop.agentStarts = false;
    m.Cmd[0]->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{WindowLook::Text(235)});

    auto frm = std::make_unique<FrmMain>();
    frm->show();
    QAction* item = frm->MConfigSub[3];
    emit frm->MConfig->aboutToShow();
    EXPECT_EQ(item->text(), QStringLiteral("クリップボード監視エージェントを開始(&G)"));
    desktop.agentStarts = true;
    item->trigger();
    EXPECT_EQ(desktop.agentsStarted, 3);
    emit frm->MConfig->aboutToShow();
    EXPECT_EQ(item->text(), QStringLiteral("クリップボード監視エージェントを停止(&G)"));
    item->trigger();
    EXPECT_EQ(desktop.agentsStopped, 2);
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

TEST_F(FrmMenuTest, EveryMenuItemOfTheMainWindowHasAWindowBehindIt) {
    auto frm = std::make_unique<FrmMain>();
    frm->show();
    // Modal windows and dialogs, by the class the answer saw.
    const std::pair<QAction*, const char*> modal[] = {
        {frm->CFile[5], "FrmCreMA"},       {frm->CFile[6], "FrmRiskCheck"},
        {frm->CFile[7], "FrmFileEncrypt"}, {frm->CFile[8], "FrmRemoveMailtoLink"},
        {frm->MHtmlSub[1], "FrmMailAddr"}, {frm->MConfigSub[0], "FrmSetting"},
        {frm->MConfigSub[1], "FrmOCRCfg"}, {frm->CHelp[3], "Frmver"},
    };
    for (const auto& [item, window] : modal) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(item->isEnabled());
        const std::size_t before = modals.AnsweredClasses().size();
        item->trigger();
        ASSERT_GT(modals.AnsweredClasses().size(), before);
        EXPECT_EQ(modals.AnsweredClasses().back(), QString::fromLatin1(window));
    }
    // The file dialog, the input box and the help page.
    const std::size_t asked = Presets::Record().size();
    frm->CFile[2]->trigger();
    frm->MHtmlSub[0]->trigger();
    ASSERT_EQ(Presets::Record().size(), asked + 2);
    EXPECT_EQ(Presets::Record()[asked].kind, Presets::Asked::Kind::File);
    EXPECT_EQ(Presets::Record()[asked + 1].kind, Presets::Asked::Kind::Input);
    frm->CHelp[0]->trigger();
    EXPECT_EQ(desktop.opened, std::vector<std::u16string>{HelpFile::Path()});
    // The launcher opens in place of the main window.
    ASSERT_TRUE(frm->CFile[0]->isEnabled());
    frm->CFile[0]->trigger();
    EXPECT_EQ(Shown<FrmMenu>().size(), 1u);
    EXPECT_TRUE(Shown<FrmMain>().empty());
    frm.reset();
}

// Going back to the launcher leaves the texts only when the user agrees; the
// launcher then takes the window's place, and its "convert text" opens the
// one main window again.
TEST_F(FrmMenuTest, ChoiceOfWorkAsksBeforeItLeavesTheTextsAndShowsTheLauncherInstead) {
    auto frm = std::make_unique<FrmMain>();
    frm->show();
    QtText::SetText(frm->Text1, u"typed");
    Presets::AnswerMessage(QMessageBox::No);
    frm->CFile[0]->trigger();
    const std::vector<Presets::Asked> asked = dialogs.Next();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, WindowLook::Text(101));
    EXPECT_EQ(asked[0].icon, QMessageBox::Question);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(Shown<FrmMenu>().empty());

    Presets::AnswerMessage(QMessageBox::Yes);
    frm->CFile[0]->trigger();
    EXPECT_EQ(dialogs.Next().size(), 1u);
    EXPECT_FALSE(frm->isVisible());
    ASSERT_EQ(Shown<FrmMenu>().size(), 1u);
    FrmMenu* launcher = Shown<FrmMenu>()[0];
    launcher->List->setCurrentRow(FrmMenu::Convert);
    launcher->Cmd[0]->click();
    EXPECT_EQ(Shown<FrmMain>().size(), 1u);
    EXPECT_TRUE(Shown<FrmMenu>().empty());
    CloseAllOpened();

    // Without texts there is nothing to ask.
    frm->show();
    QtText::SetText(frm->Text1, u"");
    frm->CFile[0]->trigger();
    EXPECT_TRUE(dialogs.Next().empty());
    EXPECT_EQ(Shown<FrmMenu>().size(), 1u);
    CloseAllOpened();
}

} // namespace
