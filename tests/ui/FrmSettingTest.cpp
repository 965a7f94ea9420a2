#include "ui/dialogs/FrmSetting.h"

#include "ModalDialog.h"
#include "UiTest.h"
#include "core/settings/Settings.h"
#include "core/texts/Texts.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"
#include "ui/common/RFrame.h"
#include "ui/common/WindowLook.h"
#include "ui/dialogs/FrmMenu.h"
#include "ui/main/FrmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FrmSettingTest : public testing::Test {
protected:
    void SetUp() override {
        SetIsJapanese(true);
        Presets::Clear();
    }
    std::string SettingsText() const {
        return coretest::ReadBytes(settings.Folder().File("Ventle.ini"));
    }

    coretest::TemporarySettings settings;
    FakeDesktop desktop;
};

TEST_F(FrmSettingTest, WithoutSettingsTheDefaultsShow) {
    FrmSetting dlg(nullptr, &desktop);
    EXPECT_EQ(dlg.windowTitle(), WindowLook::Text(350));
    EXPECT_EQ(dlg.Chk[0]->text(), WindowLook::Text(351));
    EXPECT_EQ(dlg.Chk[1]->text(), WindowLook::Text(353));
    EXPECT_EQ(dlg.RFrame1->Caption(), WindowLook::Text(354));
    EXPECT_EQ(dlg.Cmd[2]->text(), WindowLook::Text(352));
    EXPECT_EQ(dlg.CboCode->count(), 4);
    EXPECT_EQ(dlg.Combo->count(), 7);
    EXPECT_EQ(dlg.Combo->currentText(), QStringLiteral("混合コード"));
    EXPECT_EQ(dlg.CboCode->currentText(), QStringLiteral("10進数(&#)コード"));
    EXPECT_FALSE(dlg.Chk[0]->isChecked());
    EXPECT_FALSE(dlg.Chk[1]->isChecked());
}

TEST_F(FrmSettingTest, StoredValuesShowAndOutOfRangeOnesShowTheDefault) {
    const struct {
        const char* encodeType;
        const char* useHexCode;
        int combo;
        int cboCode;
    } cases[] = {
        {"4", "3", 4, 3}, {"5", "-1", 2, 0}, {"7", "1", 6, 1}, {"99", "4", 2, 0}, {"x", "2", 2, 2}};
    for (const auto& c : cases) {
        WriteSetting(Keys::EncodeTypeMainWindow, Utf::FromUtf8(c.encodeType));
        WriteSetting(Keys::UseHexCodeMainWindow, Utf::FromUtf8(c.useHexCode));
        FrmSetting dlg(nullptr, &desktop);
        EXPECT_EQ(dlg.Combo->currentIndex(), c.combo) << c.encodeType;
        EXPECT_EQ(dlg.CboCode->currentIndex(), c.cboCode) << c.useHexCode;
    }
}

TEST_F(FrmSettingTest, OkSavesTheSettingsAndTheAutostartEntry) {
    desktop.autostart = true;
    WriteSetting(Keys::AgentOCRMode, u"True");
    {
        FrmSetting dlg(nullptr, &desktop);
        EXPECT_TRUE(dlg.Chk[0]->isChecked());
        EXPECT_TRUE(dlg.Chk[1]->isChecked());
        Click(dlg.Chk[0]);
        Click(dlg.Chk[1]);
        dlg.Combo->setCurrentIndex(4);
        dlg.CboCode->setCurrentIndex(1);
        dlg.Cmd[0]->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(desktop.autostart);
    EXPECT_EQ(ReadSetting(Keys::AgentOCRMode), u"False");
    EXPECT_EQ(ReadSetting(Keys::EncodeTypeMainWindow), u"4");
    EXPECT_EQ(ReadSetting(Keys::UseHexCodeMainWindow), u"1");
    FrmSetting again(nullptr, &desktop);
    EXPECT_FALSE(again.Chk[0]->isChecked());
    EXPECT_EQ(again.Combo->currentIndex(), 4);
}

TEST_F(FrmSettingTest, CancelChangesNothing) {
    WriteSetting(Keys::AgentOCRMode, u"False");
    const std::string before = SettingsText();
    FrmSetting dlg(nullptr, &desktop);
    Click(dlg.Chk[0]);
    Click(dlg.Chk[1]);
    dlg.Combo->setCurrentIndex(0);
    dlg.Cmd[1]->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(SettingsText(), before);
    EXPECT_FALSE(desktop.autostart);
}

TEST_F(FrmSettingTest, AFailedAutostartChangeIsShownAndDoesNotLookSaved) {
    desktop.autostartFailure = u"/home/u/.config/autostart: Permission denied";
    FrmSetting dlg(nullptr, &desktop);
    dlg.show();
    Click(dlg.Chk[0]);
    dlg.Cmd[0]->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.Chk[0]->isChecked());
    const std::vector<Presets::Asked> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("/home/u/.config/autostart")));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Permission denied")));
}

TEST_F(FrmSettingTest, StartTheAgentNowKeepsTheDialogOpenAndSavesNothing) {
    FrmSetting dlg(nullptr, &desktop);
    dlg.show();
    Click(dlg.Chk[1]);
    dlg.Cmd[2]->click();
    EXPECT_EQ(desktop.agentsStarted, 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(ReadSetting(Keys::AgentOCRMode), u"False");
}

TEST_F(FrmSettingTest, TheMainWindowsMenuOpensIt) {
    FrmMain frm;
    frm.show();
    ASSERT_TRUE(frm.MConfigSub[0]->isEnabled());
    ModalAnswer<FrmSetting> answer([](FrmSetting& dlg) { dlg.Cmd[1]->click(); });
    frm.MConfigSub[0]->trigger();
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(answer.TimedOut());
}

TEST_F(FrmSettingTest, TheLaunchersTaskOpensIt) {
    FrmMenu launcher;
    launcher.show();
    ModalAnswer<FrmSetting> answer([](FrmSetting& dlg) { dlg.Cmd[1]->click(); });
    launcher.List->setCurrentRow(FrmMenu::Settings);
    launcher.Cmd[0]->click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(answer.TimedOut());
}

// The language is chosen in the general settings and in the main window's
// menu, stored as the launcher stores it; the windows opened after it speak it.
TEST_F(FrmSettingTest, TheLanguageIsChosenHereAndInTheMainWindowsMenu) {
    const auto stored = [] { return AppSettings().ReadINI(u"Setting.Main", u"Language", u"-"); };
    {
        FrmSetting dlg(nullptr, &desktop);
        EXPECT_EQ(dlg.Lbl[2]->text(), WindowLook::Text(357));
        ASSERT_EQ(dlg.CboLanguage->count(), 2);
        EXPECT_EQ(dlg.CboLanguage->currentIndex(), 0);
        EXPECT_EQ(dlg.CboLanguage->itemText(1), QStringLiteral("英語 (English)"));
        dlg.CboLanguage->setCurrentIndex(1);
        dlg.Cmd[1]->click();
    }
    EXPECT_EQ(stored(), u"-");
    EXPECT_TRUE(IsJapanese());
    {
        FrmSetting dlg(nullptr, &desktop);
        dlg.CboLanguage->setCurrentIndex(1);
        dlg.Cmd[0]->click();
    }
    EXPECT_EQ(stored(), u"1");
    EXPECT_FALSE(IsJapanese());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].icon, QMessageBox::Information);
    EXPECT_EQ(Boxes()[0].text, WindowLook::Lines(358));
    EXPECT_TRUE(Boxes()[0].text.startsWith(QStringLiteral("The new language")));
    EXPECT_EQ(FrmSetting(nullptr, &desktop).windowTitle(), QStringLiteral("Config"));

    FrmMain frm;
    frm.show();
    EXPECT_EQ(frm.MLanguage->title(), QStringLiteral("&Language"));
    emit frm.MLanguage->aboutToShow();
    EXPECT_TRUE(frm.MLanguageSub[1]->isChecked());
    frm.MLanguageSub[1]->trigger(); // the language in force: nothing to do
    EXPECT_EQ(Boxes().size(), 1u);
    frm.MLanguageSub[0]->trigger();
    EXPECT_EQ(stored(), u"0");
    EXPECT_TRUE(IsJapanese());
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(FrmSetting(nullptr, &desktop).windowTitle(), QStringLiteral("設定"));
}

// In a Wayland session the dialog says which copies the agent cannot see.
TEST_F(FrmSettingTest, AWaylandSessionIsToldWhatTheAgentCannotSee) {
    const char* before = std::getenv("WAYLAND_DISPLAY");
    const std::string kept = before ? before : "";
    for (const char* wayland : {"wayland-0", ""}) {
        ::setenv("WAYLAND_DISPLAY", wayland, 1);
        FrmSetting dlg(nullptr, &desktop);
        dlg.show();
        EXPECT_EQ(dlg.LblWayland->isVisible(), *wayland != '\0') << wayland;
        EXPECT_TRUE(dlg.LblWayland->text().contains(QStringLiteral("XWayland")));
    }
    before ? ::setenv("WAYLAND_DISPLAY", kept.c_str(), 1) : ::unsetenv("WAYLAND_DISPLAY");
}

} // namespace
