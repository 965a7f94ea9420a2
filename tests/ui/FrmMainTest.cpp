#include "ui/main/FrmMain.h"

#include "ModalDialog.h"
#include "UiTest.h"
#include "core/settings/Settings.h"
#include "core/text/CodePage.h"
#include "core/text/Utf.h"
#include "core/text/mPath.h"
#include "core/texts/Texts.h"
#include "core/texts/mGetSystemFontName.h"
#include "engine/VentleCore.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/HtmlDecode.h"
#include "ui/common/EndOfRun.h"
#include "ui/common/HelpFile.h"
#include "ui/common/MsgBox.h"
#include "ui/common/QtDesktop.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/common/WindowLook.h"
#include "ui/common/Wizard.h"
#include "ui/common/cCommonDlg.h"
#include "ui/mailtag/FrmMailAddr.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

std::string ReadBytes(const QString& path) {
    return coretest::ReadBytes(path.toStdString());
}

void WriteBytes(const QString& path, const std::string& bytes) {
    coretest::WriteBytes(path.toStdString(), bytes);
}

// The engine's result for the plain (no OCR) options the window maps.
std::u16string Expected(const std::u16string& text, bool notConvertTag, bool inQuotes,
                        int encodeType, const std::u16string& noScript = u"") {
    VentleCore core(
        {.encodeType = encodeType, .notConvertHTMLTag = notConvertTag, .convertINQuotes = inQuotes},
        CodePage::ProgramTwoByteRule());
    return core.ConvertStrings(text, noScript);
}

class FrmMainTest : public testing::Test {
protected:
    void SetUp() override {
        SetIsJapanese(true);
        Presets::Clear();
    }
    void TearDown() override { frm.reset(); }

    FrmMain& Open() {
        frm = std::make_unique<FrmMain>();
        frm->show();
        return *frm;
    }
    void Setting(const SettingKey& key, const std::u16string& value) { WriteSetting(key, value); }
    static std::u16string Shown(const QPlainTextEdit* box) { return QtText::TextOf(box); }
    // Plain numeric output, so results can be compared with the engine's.
    void UseNumericOutput() {
        frm->Combo->setCurrentIndex(0);
        frm->CboCode->setCurrentIndex(0);
    }

    // Every test's settings file and files live in a fresh folder.
    coretest::TemporarySettings settings;
    QString File(const char* name) const {
        return QString::fromStdString(settings.Folder().File(name));
    }
    FakeDesktop desktop;
    std::vector<std::u16string>& opened = desktop.opened;
    std::unique_ptr<FrmMain> frm;
};

TEST_F(FrmMainTest, FirstStartWithoutSettings) {
    FrmMain& f = Open();
    EXPECT_TRUE(f.Check[3]->isChecked());
    EXPECT_TRUE(f.Check[5]->isChecked());
    for (int i : {0, 1}) {
        EXPECT_TRUE(f.Check[i]->isChecked()) << i;
        EXPECT_FALSE(f.Check[i]->isEnabled()) << i;
    }
    EXPECT_FALSE(f.Check[2]->isChecked());
    EXPECT_FALSE(f.Check[4]->isChecked());
    EXPECT_EQ(f.Combo->currentIndex(), 2);
    EXPECT_EQ(f.CboCode->currentIndex(), 0);
    EXPECT_TRUE(f.MHtmlSub[3]->isChecked());
    EXPECT_FALSE(f.CmdNoScript->isEnabled());
    EXPECT_FALSE(f.NoScriptFrame->isVisible());
    for (int i : {0, 2, 3})
        EXPECT_FALSE(f.Cmd[i]->isEnabled()) << i;
    EXPECT_TRUE(f.Cmd[1]->isEnabled());
    EXPECT_FALSE(f.CFile[3]->isEnabled());
    EXPECT_FALSE(f.CEdit[0]->isEnabled());
    EXPECT_FALSE(f.CEdit[4]->isEnabled());
    EXPECT_TRUE(f.CEdit[2]->isEnabled());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ventlecraft"));
    EXPECT_EQ(f.Cmd[0]->text(), WindowLook::Text(191));
    EXPECT_EQ(f.CmdNoScript->text(), WindowLook::Text(195));
    EXPECT_EQ(f.NoScriptFrame->Caption(), RFrame::WithoutAccessKey(WindowLook::Text(195)));
    EXPECT_EQ(f.CFile[3]->shortcuts(),
              QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence::Save}));
    EXPECT_EQ(f.CHelp[0]->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(f.CHelp[0]->isEnabled(), HelpFile::Exists());
}

TEST_F(FrmMainTest, CaptionsFollowTheLanguageAndEveryControlTakesTheUIFont) {
    Setting(Keys::UseFontName, u"IPAGothic");
    SetIsJapanese(false);
    FrmMain& f = Open();
    EXPECT_EQ(f.Check[2]->text(), QStringLiteral("Insert <&BR> Tag"));
    EXPECT_EQ(f.lbl[0]->text(), QStringLiteral("&Original Text"));
    EXPECT_EQ(f.Combo->itemText(3), WindowLook::Text(184));
    EXPECT_EQ(f.CFile[10]->text(), QStringLiteral("&Quit"));
    EXPECT_EQ(f.CFile[5]->text(), QStringLiteral("&Mail Tag Creation Wizard..."));
    for (QWidget* w : f.findChildren<QWidget*>())
        EXPECT_EQ(w->font().family(), QStringLiteral("IPAGothic")) << w->objectName().toStdString();
    EXPECT_EQ(f.MFile->font().family(), QStringLiteral("IPAGothic"));
}

// In English mode no caption, item, list entry or tip of the window is Japanese.
TEST_F(FrmMainTest, EnglishModeShowsNoJapanese) {
    SetIsJapanese(false);
    FrmMain& f = Open();
    f.Combo->setCurrentIndex(3);
    Click(f.CmdNoScript);
    const auto japanese = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
    };
    QStringList texts{f.windowTitle()};
    for (QWidget* w : f.findChildren<QWidget*>()) {
        texts << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* frame = qobject_cast<RFrame*>(w))
            texts << frame->Caption();
        else if (auto* list = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
    }
    for (QAction* action : f.findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    for (const QString& text : texts)
        EXPECT_FALSE(japanese(text)) << text.toStdString();
}

// The access keys of the window's own controls and menu titles, and of each
// menu's items: none may be used twice.
std::vector<std::string> AccessKeysUsedTwice(FrmMain& f) {
    QStringList window;
    for (QAction* menu : f.menuBar()->actions())
        window << menu->text();
    std::vector<std::string> twice =
        AccessKeysUsedTwice(QStringLiteral("window"), window + AccessKeyCaptions(&f));
    for (QMenu* menu : {f.MFile, f.MEdit, f.MHtml, f.MConfig, f.Mhelp}) {
        QStringList items;
        for (QAction* item : menu->actions())
            items << item->text();
        for (std::string& found : AccessKeysUsedTwice(menu->objectName(), items))
            twice.push_back(std::move(found));
    }
    return twice;
}

TEST_F(FrmMainTest, KeysOfTheDesktopAndNoAccessKeyTwice) {
    for (bool japanese : {true, false}) {
        SetIsJapanese(japanese);
        FrmMain& f = Open();
        EXPECT_EQ(AccessKeysUsedTwice(f), std::vector<std::string>()) << japanese;
        // The no-script frame in place of the converted text.
        f.Combo->setCurrentIndex(3);
        Click(f.CmdNoScript);
        ASSERT_TRUE(f.NoScriptFrame->isVisible());
        EXPECT_EQ(AccessKeysUsedTwice(f), std::vector<std::string>()) << japanese;
        std::map<QKeySequence, QString> keys;
        for (QAction* action : f.findChildren<QAction*>())
            for (const QKeySequence& key : action->shortcuts()) {
                EXPECT_EQ(keys.count(key), 0u) << key.toString().toStdString();
                keys[key] = action->text();
            }
    }
    EXPECT_EQ(frm->CEdit[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
}

TEST_F(FrmMainTest, TheStatusLineSaysWhatACopyTook) {
    FrmMain& f = Open();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Text1->setFocus();
    QTest::keyClicks(f.Text1, QStringLiteral("abc"));
    QTest::keyClick(f.Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.Text1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
    EXPECT_EQ(f.lbl[3]->text(), WindowLook::Text(108));

    Click(f.Cmd[0]);
    Click(f.Cmd[2]);
    EXPECT_EQ(f.lbl[3]->text(), WindowLook::Text(104));
    // The convert key works from inside the source box.
    Click(f.Cmd[1]);
    f.Text1->setFocus();
    QTest::keyClicks(f.Text1, QStringLiteral("a@b.jp"));
    QTest::keyClick(f.Text1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Shown(f.Text1), u"a@b.jp");
    EXPECT_FALSE(Shown(f.Text2).empty());
    QtText::SetText(f.Text1, u"abc");
    // Tab leaves the source box rather than typing a tab.
    f.Text1->setFocus();
    QTest::keyClick(f.Text1, Qt::Key_Tab);
    EXPECT_EQ(Shown(f.Text1), u"abc");
    EXPECT_FALSE(f.Text1->hasFocus());
}

TEST_F(FrmMainTest, TipsSayWhatAnOptionDoesAndWhyAnItemIsGreyed) {
    FrmMain& f = Open();
    auto tipOf = [](QWidget* w) { return w->toolTip(); };
    // At first start the OCR box holds the two tag boxes.
    EXPECT_TRUE(tipOf(f.Check[1]).contains(WindowLook::Text(261)));
    EXPECT_TRUE(tipOf(f.Check[1]).contains(WindowLook::Text(240)));
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), f.Check[1]->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(f.Check[1], &help);
    EXPECT_EQ(f.lbl[3]->text(), WindowLook::Text(240));
    // Unset, the look-alike box works on the addresses; set to work on
    // nothing, it says so.
    EXPECT_FALSE(tipOf(f.Check[5]).contains(WindowLook::Text(245)));
    Setting(Keys::OCRConvertDataType, u"0");
    Click(f.Check[5]);
    EXPECT_FALSE(tipOf(f.Check[5]).contains(WindowLook::Text(245)));
    Click(f.Check[5]);
    EXPECT_EQ(f.lbl[3]->text(), WindowLook::Text(245));
    EXPECT_TRUE(tipOf(f.Check[5]).contains(WindowLook::Text(245)));
    Setting(Keys::OCRConvertDataType, u"1");
    Click(f.Check[5]);
    Click(f.Check[5]);
    EXPECT_NE(f.lbl[3]->text(), WindowLook::Text(245));
    EXPECT_FALSE(tipOf(f.Check[5]).contains(WindowLook::Text(245)));

    EXPECT_TRUE(tipOf(f.CmdNoScript).contains(WindowLook::Text(242)));
    f.Combo->setCurrentIndex(3);
    EXPECT_EQ(tipOf(f.CmdNoScript), WindowLook::Text(268));
    EXPECT_EQ(tipOf(f.Cmd[2]), WindowLook::Text(244));
    EXPECT_EQ(f.CEdit[4]->toolTip(), WindowLook::Text(244));
    QtText::SetText(f.Text1, u"x");
    Click(f.Cmd[0]);
    EXPECT_EQ(tipOf(f.Cmd[2]), QString());
    EXPECT_NE(f.CEdit[4]->toolTip(), WindowLook::Text(244));
}

TEST_F(FrmMainTest, OptionCoupling) {
    FrmMain& f = Open();
    // Unticking the OCR box leaves the forced boxes ticked and enabled.
    Click(f.Check[5]);
    for (int i : {0, 1}) {
        EXPECT_TRUE(f.Check[i]->isChecked()) << i;
        EXPECT_TRUE(f.Check[i]->isEnabled()) << i;
    }
    // Unticking Check(0) unticks and disables Check(1).
    Click(f.Check[0]);
    EXPECT_FALSE(f.Check[1]->isChecked());
    EXPECT_FALSE(f.Check[1]->isEnabled());
    // Ticking it enables Check(1), unticked.
    Click(f.Check[1]); // disabled: no effect
    Click(f.Check[0]);
    EXPECT_FALSE(f.Check[1]->isChecked());
    EXPECT_TRUE(f.Check[1]->isEnabled());
    Click(f.Check[1]);
    EXPECT_TRUE(f.Check[1]->isChecked());
    // Ticking the OCR box forces both again.
    Click(f.Check[0]);
    Click(f.Check[5]);
    EXPECT_TRUE(f.Check[0]->isChecked());
    EXPECT_TRUE(f.Check[1]->isChecked());
    EXPECT_FALSE(f.Check[0]->isEnabled());
    EXPECT_FALSE(f.Check[1]->isEnabled());
}

TEST_F(FrmMainTest, NoScriptFrameFollowsTheOutputType) {
    FrmMain& f = Open();
    f.Combo->setCurrentIndex(3);
    ASSERT_TRUE(f.CmdNoScript->isEnabled());
    Click(f.CmdNoScript);
    EXPECT_TRUE(f.NoScriptFrame->isVisible());
    EXPECT_FALSE(f.Text2->isVisible());
    EXPECT_EQ(f.focusWidget(), f.txtNoScript);
    Click(f.CmdNoScript);
    EXPECT_FALSE(f.NoScriptFrame->isVisible());
    EXPECT_TRUE(f.Text2->isVisible());
    f.Combo->setCurrentIndex(4);
    Click(f.CmdNoScript);
    ASSERT_TRUE(f.NoScriptFrame->isVisible());
    f.Combo->setCurrentIndex(1);
    EXPECT_FALSE(f.NoScriptFrame->isVisible());
    EXPECT_FALSE(f.CmdNoScript->isEnabled());
}

TEST_F(FrmMainTest, ConvertHidesTheFrameAndPassesTheNoScriptText) {
    FrmMain& f = Open();
    f.Combo->setCurrentIndex(3);
    Click(f.CmdNoScript);
    QTest::keyClicks(f.txtNoScript, QStringLiteral("no script"));
    QTest::keyClicks(f.Text1, QStringLiteral("a@b.jp"));
    ASSERT_TRUE(f.Cmd[0]->isEnabled());
    Click(f.Cmd[0]);
    EXPECT_FALSE(f.NoScriptFrame->isVisible());
    EXPECT_NE(Shown(f.Text2).find(u"noscript"), std::u16string::npos);
    EXPECT_TRUE(f.Cmd[2]->isEnabled());
    EXPECT_TRUE(f.Cmd[3]->isEnabled());
    EXPECT_TRUE(f.CFile[3]->isEnabled());
    EXPECT_TRUE(f.CEdit[4]->isEnabled());
}

TEST_F(FrmMainTest, RealTimeConversionIgnoresTheOCRStepAndTheNoScriptText) {
    FrmMain& f = Open();
    Click(f.Check[4]);
    UseNumericOutput();
    QTest::keyClicks(f.Text1, QStringLiteral("a@b"));
    // Check(5) forces Check(0) and Check(1); the OCR step is not run.
    EXPECT_EQ(Shown(f.Text2), Expected(u"a@b", true, true, 0));
    QTest::keyClicks(f.Text1, QStringLiteral(".jp"));
    EXPECT_EQ(Shown(f.Text2), Expected(u"a@b.jp", true, true, 0));

    f.Combo->setCurrentIndex(3);
    Click(f.CmdNoScript);
    QTest::keyClicks(f.txtNoScript, QStringLiteral("ns"));
    QTest::keyClicks(f.Text1, QStringLiteral("x"));
    EXPECT_EQ(Shown(f.Text2).find(u"noscript"), std::u16string::npos);
    Click(f.Cmd[0]);
    EXPECT_NE(Shown(f.Text2).find(u"noscript"), std::u16string::npos);

    f.Text1->clear();
    EXPECT_EQ(Shown(f.Text2), u"");
    EXPECT_FALSE(f.Cmd[0]->isEnabled());
}

TEST_F(FrmMainTest, ConvertWithAndWithoutTheOCRDefence) {
    // ConvertDataType stored as 0: the three steps without look-alikes.
    Setting(Keys::OCRConvertDataType, u"0");
    FrmMain& f = Open();
    UseNumericOutput();
    const std::u16string text = u"mail a@b.jp\r\nnow";
    f.Text1->setPlainText(QtText::ToEdit(text));
    Click(f.Cmd[0]);
    EXPECT_EQ(Shown(f.Text2), Expected(text, true, false, 0));

    Click(f.Check[5]);
    Click(f.Check[0]);
    f.CEdit[0]->trigger();
    EXPECT_EQ(Shown(f.Text2), Expected(text, false, false, 0));
}

// The box is ticked at first start, and with nothing stored for it the
// defence takes the addresses with the shipped dictionary.
TEST_F(FrmMainTest, TheTickedOCRBoxWorksBeforeItsSettingsWereEverConfirmed) {
    FrmMain& f = Open();
    ASSERT_TRUE(f.Check[5]->isChecked());
    f.Text1->setPlainText(QStringLiteral("mail a@b.jp"));
    Click(f.Cmd[0]);
    const std::u16string shown = HtmlDecode::DecodeReferences(Shown(f.Text2), false);
    EXPECT_EQ(shown.find(u"a@b.jp"), std::u16string::npos) << Utf::ToUtf8(shown);
}

TEST_F(FrmMainTest, NoBreakSpacesAndLineSeparatorsReachTheEngineUnchanged) {
    FrmMain& f = Open();
    UseNumericOutput();
    Click(f.Check[5]);
    Click(f.Check[0]);
    const std::u16string text = u"a\u00a0b\u2028c\r\nd";
    QtText::SetText(f.Text1, text);
    Click(f.Cmd[0]);
    EXPECT_EQ(Shown(f.Text2), Expected(text, false, false, 0));
}

TEST_F(FrmMainTest, CopyAndPasteThroughTheClipboard) {
    FrmMain& f = Open();
    UseNumericOutput();
    f.Text1->setPlainText(QStringLiteral("x\ny"));
    Click(f.Cmd[0]);
    Click(f.Cmd[2]);
    EXPECT_EQ(desktop.clipboard, Shown(f.Text2));
    EXPECT_NE(Shown(f.Text2).find(u"\r\n"), std::u16string::npos);
    EXPECT_EQ(f.lbl[3]->text(), WindowLook::Text(104));
    // A clipboard that does not take the text leaves the status line empty.
    desktop.clipboardTakes = false;
    Click(f.Cmd[2]);
    EXPECT_EQ(f.lbl[3]->text(), QString());
    desktop.clipboardTakes = true;

    // The menu copy is never disabled, but with nothing converted it copies
    // nothing and says nothing.
    desktop.clipboard = u"before";
    Click(f.Cmd[1]);
    EXPECT_EQ(f.lbl[3]->text(), QString());
    f.CEdit[2]->trigger();
    EXPECT_EQ(desktop.clipboard, u"before");
    EXPECT_EQ(f.lbl[3]->text(), QString());

    desktop.clipboard = u"pasted, \"text\"\r\nline 2";
    emit f.MEdit->aboutToShow();
    ASSERT_TRUE(f.CEdit[1]->isEnabled());
    f.Text1->setPlainText(QStringLiteral("old"));
    f.CEdit[1]->trigger();
    EXPECT_EQ(Shown(f.Text1), u"pasted, \"text\"\r\nline 2");

    // Without text on the clipboard the open menu shows Paste disabled; once
    // it closes, the shortcut is there for text that comes later, and pastes
    // nothing until then.
    desktop.clipboard.reset();
    emit f.MEdit->aboutToShow();
    EXPECT_FALSE(f.CEdit[1]->isEnabled());
    emit f.MEdit->aboutToHide();
    ASSERT_TRUE(f.CEdit[1]->isEnabled());
    f.CEdit[1]->trigger();
    EXPECT_EQ(Shown(f.Text1), u"pasted, \"text\"\r\nline 2");
    desktop.clipboard = u"later";
    f.CEdit[1]->trigger();
    EXPECT_EQ(Shown(f.Text1), u"later");
}

// A clipboard without text (as when no program owns it) is pasted, dropped
// and middle-clicked into every edit box of the window without harm.
TEST_F(FrmMainTest, EveryEditBoxSurvivesAPasteWithoutText) {
    FrmMain& f = Open();
    f.Combo->setCurrentIndex(3);
    Click(f.CmdNoScript);
    for (SafeTextEdit* box : {f.Text1, f.txtNoScript, f.Text2}) {
        QApplication::clipboard()->setMimeData(new QMimeData);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::mouseClick(box->viewport(), Qt::MiddleButton);
        f.CEdit[1]->trigger();
        EXPECT_EQ(Shown(box), u"") << box->objectName().toStdString();
    }
}

// Every way the source is replaced, as a test drives it.
std::vector<std::pair<const char*, std::function<void(FrmMain&, const QString&)>>>
SourceReplacements(FakeDesktop& desktop) {
    return {
        {"Open",
         [](FrmMain& f, const QString& file) {
             Presets::AnswerFile(QtText::FromQ(file));
             f.CFile[2]->trigger();
         }},
        {"Edit > Paste",
         [&desktop](FrmMain& f, const QString&) {
             desktop.clipboard = u"pasted";
             f.CEdit[1]->trigger();
         }},
        {"simple mail tag",
         [](FrmMain& f, const QString&) {
             Presets::AnswerInput(QStringLiteral("a@b.jp"));
             f.MHtmlSub[0]->trigger();
         }},
        {"typing", [](FrmMain& f, const QString&) { QTest::keyClicks(f.Text1, "!"); }},
    };
}

// A result in another output form no longer applies, as after a source edit.
TEST_F(FrmMainTest, ANewOutputFormClearsTheOldResult) {
    FrmMain& f = Open();
    QtText::SetText(f.Text1, u"a@b.jp");
    for (QComboBox* form : {f.Combo, f.CboCode}) {
        Click(f.Cmd[0]);
        ASSERT_FALSE(Shown(f.Text2).empty());
        form->setCurrentIndex((form->currentIndex() + 1) % form->count());
        EXPECT_EQ(Shown(f.Text2), u"") << form->objectName().toStdString();
        EXPECT_FALSE(f.Cmd[2]->isEnabled());
    }
}

TEST_F(FrmMainTest, ANewSourceClearsTheOldResult) {
    FrmMain& f = Open();
    f.MHtmlSub[3]->trigger(); // a mail tag is not converted at once
    const QString file = File("in.txt");
    WriteBytes(file, "from the file");
    for (const auto& [name, replace] : SourceReplacements(desktop)) {
        QtText::SetText(f.Text1, u"old source");
        Click(f.Cmd[0]);
        ASSERT_FALSE(Shown(f.Text2).empty()) << name;
        replace(f, file);
        EXPECT_NE(Shown(f.Text1), u"old source") << name;
        EXPECT_EQ(Shown(f.Text2), u"") << name;
        EXPECT_FALSE(f.Cmd[2]->isEnabled()) << name;
        EXPECT_FALSE(f.Cmd[3]->isEnabled()) << name;
        EXPECT_FALSE(f.CFile[3]->isEnabled()) << name;
    }
}

TEST_F(FrmMainTest, RealTimeConversionFollowsTheOptions) {
    FrmMain& f = Open();
    Click(f.Check[5]);
    UseNumericOutput();
    QtText::SetText(f.Text1, u"<b>a@b</b>\r\n");
    Click(f.Check[4]);
    EXPECT_EQ(Shown(f.Text2), Expected(u"<b>a@b</b>\r\n", true, true, 0));
    Click(f.Check[0]);
    EXPECT_EQ(Shown(f.Text2), Expected(u"<b>a@b</b>\r\n", false, false, 0));
    Click(f.Check[2]);
    EXPECT_NE(Shown(f.Text2).find(u"<br"), std::u16string::npos);
    f.Combo->setCurrentIndex(3);
    EXPECT_NE(Shown(f.Text2).find(u"document.write"), std::u16string::npos);
}

TEST_F(FrmMainTest, EveryReplacementOfTheSourceCanBeUndone) {
    FrmMain& f = Open();
    f.MHtmlSub[3]->trigger();
    const QString file = File("in.txt");
    WriteBytes(file, "from the file");
    auto replacements = SourceReplacements(desktop);
    replacements.pop_back();
    replacements.push_back({"Clear", [](FrmMain& f, const QString&) { Click(f.Cmd[1]); }});
    for (const auto& [name, replace] : replacements) {
        f.Text1->setPlainText(QString());
        QTest::keyClicks(f.Text1, QStringLiteral("typed\u00a0text"));
        replace(f, file);
        ASSERT_NE(Shown(f.Text1), u"typed\u00a0text") << name;
        f.Text1->setFocus();
        QTest::keyClick(f.Text1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Shown(f.Text1), u"typed\u00a0text") << name;
    }
}

TEST_F(FrmMainTest, AFileDroppedOnTheSourceIsLoadedAsOpenDoes) {
    FrmMain& f = Open();
    const QString file = File("dropped.txt");
    WriteBytes(file, "line 1\nline 2");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    data.setText(QUrl::fromLocalFile(file).toString());
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(f.Text1->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(f.Text1->viewport(), &drop);
    EXPECT_EQ(Shown(f.Text1), u"line 1\r\nline 2");
}

// A long conversion runs while the window goes on handling events; a result
// that comes back after the source changed is dropped.
TEST_F(FrmMainTest, ALargeTextIsConvertedWhileTheWindowStaysLive) {
    FrmMain& f = Open();
    UseNumericOutput();
    Click(f.Check[5]);
    std::u16string large;
    while (large.size() < 100000)
        large += u"mail me at someone@example.jp, \"quoted\" <b>text</b>\r\n";
    QtText::SetText(f.Text1, large);
    Click(f.Cmd[0]);
    EXPECT_EQ(Shown(f.Text2), u"") << "converted before the click returned";
    EXPECT_TRUE(f.Converting());
    EXPECT_FALSE(f.menuBar()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!f.Converting(), 60000);
    EXPECT_EQ(Shown(f.Text2), Expected(large, true, true, 0));
    EXPECT_TRUE(f.menuBar()->isEnabled());
    EXPECT_EQ(f.lbl[3]->text(), QString());

    // The source changes while the conversion runs: its result is not shown.
    Click(f.Cmd[0]);
    QTest::keyClicks(f.Text1, QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.Converting(), 60000);
    EXPECT_EQ(Shown(f.Text2), u"");

    // Real-time conversion of a large text waits for a pause in typing.
    Click(f.Check[4]);
    QTRY_VERIFY_WITH_TIMEOUT(!f.Converting(), 60000);
    QTest::keyClicks(f.Text1, QStringLiteral("yz"));
    EXPECT_EQ(Shown(f.Text2), u"");
    EXPECT_TRUE(f.Converting());
    QTRY_VERIFY_WITH_TIMEOUT(!f.Converting(), 60000);
    EXPECT_EQ(Shown(f.Text2), Expected(QtText::TextOf(f.Text1), true, true, 0));
}

// A conversion that lasts (here the look-alike step on a large text, which
// takes seconds) shows the busy cursor and says so, until its result is in.
TEST_F(FrmMainTest, ALongConversionShowsThatTheWindowIsBusy) {
    Setting(Keys::OCRConvertDataType, u"1");
    FrmMain& f = Open();
    std::u16string large;
    while (large.size() < 800000)
        large += u"write to someone@example.jp or other@example.jp today\r\n";
    QtText::SetText(f.Text1, large);
    Click(f.Cmd[0]);
    QTRY_COMPARE_WITH_TIMEOUT(f.lbl[3]->text(), WindowLook::Text(105), 30000);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QTRY_VERIFY_WITH_TIMEOUT(!f.Converting(), 120000);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.lbl[3]->text(), QString());
    EXPECT_FALSE(Shown(f.Text2).empty());
}

TEST_F(FrmMainTest, OpenAndSaveKeepCommasAndQuotes) {
    FrmMain& f = Open();
    const QString source = File("in.txt");
    WriteBytes(source, "name, \"quoted, text\"\n'single', \"\"\nlast");
    Presets::AnswerFile(QtText::FromQ(source));
    f.CFile[2]->trigger();
    EXPECT_EQ(Shown(f.Text1), u"name, \"quoted, text\"\r\n'single', \"\"\r\nlast");

    // Numeric output of the no-tag text: save writes it with one final break.
    Click(f.Check[5]);
    Click(f.Check[0]);
    UseNumericOutput();
    Click(f.Cmd[0]);
    const QString saved = File("out.txt");
    WriteBytes(saved, "old contents that are longer than the new ones, to be replaced whole");
    Presets::AnswerFile(QtText::FromQ(saved));
    f.CFile[3]->trigger();
    const std::u16string converted = Shown(f.Text2);
    // A new file gets the code page (UTF-8 here) and LF line breaks.
    EXPECT_EQ(ReadBytes(saved), (QtText::ToEdit(converted) + QChar(u'\n')).toStdString());

    Presets::AnswerFile(QtText::FromQ(saved));
    f.CFile[2]->trigger();
    EXPECT_EQ(Shown(f.Text1), converted);
    EXPECT_TRUE(Boxes().empty());
}

// A text opened is the file's text as it stands, empty first lines too.
TEST_F(FrmMainTest, OpenKeepsTheLeadingEmptyLines) {
    FrmMain& f = Open();
    const QString source = File("in.txt");
    for (const std::string bytes : {"\n\r\nfirst\n", "\xEF\xBB\xBF\r\n\r\nfirst"}) {
        WriteBytes(source, bytes);
        Presets::AnswerFile(QtText::FromQ(source));
        f.CFile[2]->trigger();
        EXPECT_EQ(Shown(f.Text1), u"\r\n\r\nfirst");
    }
}

TEST_F(FrmMainTest, FileErrorsShowAWarningUnderText90) {
    FrmMain& f = Open();
    f.Text1->setPlainText(QStringLiteral("kept"));
    Presets::AnswerFile(QtText::FromQ(File("missing.txt")));
    f.CFile[2]->trigger();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, WindowLook::JapaneseText(90));
    EXPECT_EQ(Boxes()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(Boxes()[0].text.contains(QStringLiteral("missing.txt")));
    EXPECT_EQ(Shown(f.Text1), u"kept");

    // Cancelled dialogs do nothing. They speak the window's language, and
    // the save dialog is titled as one.
    SetIsJapanese(false);
    f.CFile[2]->trigger();
    EXPECT_EQ(Shown(f.Text1), u"kept");
    EXPECT_EQ(LastFileDialog().title, QStringLiteral("Open File"));
    EXPECT_EQ(LastFileDialog().filters,
              QStringList({QStringLiteral("Text File(*.txt)"), QStringLiteral("All Files(*.*)")}));
    EXPECT_EQ(Boxes().size(), 1u);
    Click(f.Cmd[0]);
    f.CFile[3]->trigger();
    EXPECT_EQ(LastFileDialog().title, QStringLiteral("Save As"));
}

TEST_F(FrmMainTest, PreviewPageHasItsTenLinesAndIsDeletedAtClose) {
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", File("").toUtf8());
    FrmMain& f = Open();
    UseNumericOutput();
    Click(f.Check[5]);
    Click(f.Check[0]);
    f.Text1->setPlainText(QStringLiteral("x"));
    Click(f.Cmd[0]);
    const std::string x = QtText::ToQ(Shown(f.Text2)).toStdString();
    Click(f.Cmd[3]);
    ASSERT_EQ(opened.size(), 1u);
    const QString page = QtText::ToQ(opened[0]);
    EXPECT_TRUE(page.endsWith(QStringLiteral(".htm")));
    EXPECT_TRUE(QFileInfo(page).fileName().startsWith(QStringLiteral("hcc")));
    EXPECT_EQ(QFileInfo(page).path(), File("ventlecraft"));
    EXPECT_EQ(ReadBytes(page), "<html>\r\n<head>\r\n<title>Ventlecraft Preview Page</title>\r\n"
                               "</head>\r\n<body>\r\n\r\n" +
                                   x + "\r\n\r\n</body>\r\n</html>\r\n");
    ASSERT_EQ(f.PreviewFiles().size(), 1u);
    const std::vector<std::u16string> files = f.PreviewFiles();
    f.close();
    for (const std::u16string& file : files)
        EXPECT_FALSE(QFileInfo::exists(QtText::ToQ(file))) << QtText::ToQ(file).toStdString();

    // Without a folder for it there is no preview.
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", File("missing").toUtf8());
    qunsetenv("XDG_RUNTIME_DIR");
    Open().Text1->setPlainText(QStringLiteral("y"));
    frm->Cmd[0]->click();
    ASSERT_TRUE(frm->Cmd[3]->isEnabled());
    frm->Cmd[3]->click();
    hadTmp ? qputenv("TMPDIR", tmp) : qunsetenv("TMPDIR");
    hadRuntime ? qputenv("XDG_RUNTIME_DIR", runtime) : qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(frm->PreviewFiles().empty());
}

TEST_F(FrmMainTest, SimpleMailTagPutsTheAddressTwice) {
    FrmMain& f = Open();
    Click(f.Check[5]);
    Click(f.Check[0]); // both unticked now
    Presets::AnswerInput(QStringLiteral("a@b.jp"));
    f.MHtmlSub[0]->trigger();
    EXPECT_EQ(Shown(f.Text1), u"<a href=\"mailto:a@b.jp\">a@b.jp</a>");
    EXPECT_TRUE(f.Check[0]->isChecked());
    EXPECT_TRUE(f.Check[1]->isChecked());
    // Converted at once: the tag stays a tag.
    EXPECT_EQ(Shown(f.Text2).rfind(u"<a href=\"", 0), 0u);
    EXPECT_EQ(Boxes().back().text, WindowLook::Text(251));

    // Without the auto-convert mark the tag is only put in; an empty answer does nothing.
    f.MHtmlSub[3]->trigger();
    ASSERT_FALSE(f.MHtmlSub[3]->isChecked());
    Presets::AnswerInput(QStringLiteral("c@d.jp"));
    f.MHtmlSub[0]->trigger();
    EXPECT_EQ(Shown(f.Text1), u"<a href=\"mailto:c@d.jp\">c@d.jp</a>");
    EXPECT_EQ(Shown(f.Text2), u"");
    f.MHtmlSub[0]->trigger(); // unattended: cancelled
    EXPECT_EQ(Shown(f.Text1), u"<a href=\"mailto:c@d.jp\">c@d.jp</a>");
}

TEST_F(FrmMainTest, DetailedMailTagThroughTheDialog) {
    FrmMain& f = Open();
    f.MHtmlSub[3]->trigger(); // no auto-convert
    const auto fillIn = [](FrmMailAddr& mail) {
        QTest::keyClicks(mail.txtSendAddr, QStringLiteral("a@b.jp"));
        QTest::keyClicks(mail.txtShowText, QStringLiteral("Mail"));
        QTest::keyClicks(mail.txtStyle, QStringLiteral("m"));
    };
    f.Text1->setPlainText(QStringLiteral("before"));
    {
        ModalAnswer<FrmMailAddr> cancel([&](FrmMailAddr& mail) {
            fillIn(mail);
            mail.close();
        });
        f.MHtmlSub[1]->trigger();
        EXPECT_TRUE(cancel.Answered());
        EXPECT_FALSE(cancel.TimedOut());
    }
    EXPECT_EQ(Shown(f.Text1), u"before");
    ModalAnswer<FrmMailAddr> proceed([&](FrmMailAddr& mail) {
        fillIn(mail);
        mail.Cmd[0]->click();
    });
    f.MHtmlSub[1]->trigger();
    EXPECT_TRUE(proceed.Answered());
    EXPECT_EQ(Shown(f.Text1), u"<a href=\"mailto:a@b.jp\" class=\"m\">Mail</a>");
    EXPECT_EQ(Shown(f.Text2), u"");
}

TEST_F(FrmMainTest, SettingsAreWrittenOnCloseAndReadAtTheNextLoad) {
    {
        FrmMain& f = Open();
        Click(f.Check[5]);
        Click(f.Check[2]);
        Click(f.Check[3]);
        Click(f.Check[4]);
        f.Combo->setCurrentIndex(4);
        f.CboCode->setCurrentIndex(3);
        f.MHtmlSub[3]->trigger();
        f.close();
    }
    EXPECT_EQ(ReadSetting(Keys::EnableOCRDefense), u"0");
    EXPECT_EQ(ReadSetting(Keys::NoConvertHTMLTag), u"1");
    EXPECT_EQ(ReadSetting(Keys::ConvertINQuotes), u"1");
    EXPECT_EQ(ReadSetting(Keys::InsertBRTag), u"1");
    EXPECT_EQ(ReadSetting(Keys::ConvertTwoByteWord), u"0");
    EXPECT_EQ(ReadSetting(Keys::RealTimeEncoding), u"1");
    EXPECT_EQ(ReadSetting(Keys::EncodeTypeMainWindow), u"4");
    EXPECT_EQ(ReadSetting(Keys::UseHexCodeMainWindow), u"3");
    EXPECT_EQ(ReadSetting(Keys::MakeTagAutoEncoding), u"False");

    FrmMain& f = Open();
    EXPECT_TRUE(f.Check[0]->isChecked());
    EXPECT_TRUE(f.Check[1]->isChecked());
    EXPECT_TRUE(f.Check[1]->isEnabled());
    EXPECT_TRUE(f.Check[2]->isChecked());
    EXPECT_FALSE(f.Check[3]->isChecked());
    EXPECT_TRUE(f.Check[4]->isChecked());
    EXPECT_FALSE(f.Check[5]->isChecked());
    EXPECT_EQ(f.Combo->currentIndex(), 4);
    EXPECT_EQ(f.CboCode->currentIndex(), 3);
    EXPECT_FALSE(f.MHtmlSub[3]->isChecked());
    EXPECT_TRUE(f.CmdNoScript->isEnabled());
}

// Told to end (a signal, the end of the session) while a wizard is open and
// refuses to close, the window is never asked to close: it saves all the same.
TEST_F(FrmMainTest, TheEndOfTheRunSavesTheSettingsWhileAWizardIsOpen) {
    FrmMain& f = Open();
    Click(f.Check[4]);
    f.Combo->setCurrentIndex(4);
    for (QAction* wizard : {f.CFile[5], f.CFile[6]}) {
        WriteSetting(Keys::RealTimeEncoding, u"0");
        ModalAnswer<Wizard> answer([](Wizard& w) {
            w.Cmd[1]->click(); // past the welcome page, where closing asks first
            EndOfRun::CloseEverything(0);
        });
        wizard->trigger();
        // The end asked for once more, in a loop of the application's own,
        // leaves no loop ended for the tests after this one.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        ASSERT_TRUE(answer.Answered());
        EXPECT_EQ(ReadSetting(Keys::RealTimeEncoding), u"1");
        EXPECT_EQ(ReadSetting(Keys::EncodeTypeMainWindow), u"4");
    }
    // The closing questions the wizards asked are not the next test's.
    Presets::Clear();
}

TEST_F(FrmMainTest, TheWindowKeepsItsPlaceAndItsTextBoxesTakeTheRoom) {
    FrmMain& f = Open();
    const QSize designed = f.size();
    const int text1 = f.Text1->height();
    const int check = f.Check[0]->width();
    f.resize(designed + QSize(200, 150));
    f.move(40, 30);
    QApplication::processEvents();
    EXPECT_GT(f.Text1->height(), text1);
    EXPECT_GT(f.Text1->width(), QSize(f.Text1->sizeHint()).width());
    EXPECT_EQ(f.Check[0]->width(), check);
    f.close();
    EXPECT_EQ(ReadSetting(Keys::MainWindowPlace), QtText::FromQ(QStringLiteral("40,30,%1,%2")
                                                                    .arg(designed.width() + 200)
                                                                    .arg(designed.height() + 150)));

    FrmMain& again = Open();
    EXPECT_EQ(again.pos(), QPoint(40, 30));
    EXPECT_EQ(again.size(), designed + QSize(200, 150));
    again.close();

    // A place beyond the screen (one that is gone) is brought back onto it.
    Setting(Keys::MainWindowPlace, u"5000,-3000,40000,30000");
    FrmMain& moved = Open();
    const QRect screen = moved.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(moved.frameGeometry())) << moved.frameGeometry().x();
}

TEST_F(FrmMainTest, ListPositionsOutsideTheListsFallBackToTheDefaults) {
    Setting(Keys::EncodeTypeMainWindow, u"5");
    Setting(Keys::UseHexCodeMainWindow, u"-1");
    FrmMain& f = Open();
    EXPECT_EQ(f.Combo->currentIndex(), 2);
    EXPECT_EQ(f.CboCode->currentIndex(), 0);
}

TEST_F(FrmMainTest, HelpOpensThePageBesideTheProgram) {
    FrmMain& f = Open();
    ASSERT_TRUE(HelpFile::Exists()) << "the build copies Ventle.html beside the program";
    ASSERT_TRUE(f.CHelp[0]->isEnabled());
    f.CHelp[0]->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], HelpFile::Path());
    EXPECT_TRUE(Boxes().empty());
}

// The help page names the keys the window has for what it describes.
TEST_F(FrmMainTest, TheHelpPageNamesTheWindowsOwnKeys) {
    FrmMain& f = Open();
    const std::string page = coretest::ReadBytes(Utf::ToUtf8(HelpFile::Path()));
    const std::pair<const char*, QAction*> described[] = {{"「変換を開始」", f.CEdit[0]},
                                                          {"<i>Converting Start</i>", f.CEdit[0]},
                                                          {"「変換後の文字列を保存」", f.CFile[3]},
                                                          {"<i>File &gt; Save</i>", f.CFile[3]}};
    for (const auto& [label, action] : described) {
        SCOPED_TRACE(label);
        const std::size_t at = page.find(label);
        ASSERT_NE(at, std::string::npos);
        // The keys in the brackets right after the label.
        const std::size_t close = page.find_first_of(")）", at + std::strlen(label) + 4);
        std::set<std::string> named;
        for (std::size_t key = page.find("<kbd>", at); key < close;
             key = page.find("<kbd>", key + 1))
            named.insert(page.substr(key + 5, page.find("</kbd>", key) - key - 5));
        std::set<std::string> keys;
        for (const QKeySequence& shortcut : action->shortcuts())
            keys.insert(shortcut.toString(QKeySequence::PortableText).toStdString());
        EXPECT_EQ(named, keys);
    }
}

// The output types are named alike (letter case aside) in the main window
// and the mail tag wizard.
TEST_F(FrmMainTest, TheOutputTypesAreNamedAsTheWizardNamesThem) {
    for (const bool japanese : {true, false}) {
        SetIsJapanese(japanese);
        FrmMain& f = Open();
        EXPECT_EQ(f.Combo->itemText(4).compare(WindowLook::Text(1009), Qt::CaseInsensitive), 0)
            << f.Combo->itemText(4).toStdString();
    }
}

TEST_F(FrmMainTest, ABrowserThatDoesNotStartIsReportedWithThePage) {
    FrmMain& f = Open();
    desktop.opens = false;
    f.CHelp[0]->trigger();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(Boxes()[0].text.contains(QtText::ToQ(HelpFile::Path())));

    QtText::SetText(f.Text1, u"x");
    Click(f.Cmd[0]);
    Click(f.Cmd[3]);
    ASSERT_EQ(Boxes().size(), 2u);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(Boxes()[1].text.contains(QtText::ToQ(opened[1])));
}

// With the desktop's own opener: one that ends at once without success (a
// browser that starts and dies) is reported with the page as one that does
// not start; one that succeeds, or runs on with its browser, is not.
TEST_F(FrmMainTest, ABrowserThatDiesAtOnceIsReportedWithThePage) {
    const coretest::TempFolder bin;
    const std::string asked = bin.File("asked");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.Path().string()) + ":" + path);
    QtDesktop qt;
    const ScopedDesktop installed(qt);
    FrmMain& f = Open();
    QtText::SetText(f.Text1, u"x");
    Click(f.Cmd[0]);
    const struct {
        const char* ending;
        bool reported;
    } cases[] = {{"exit 4", true}, {"kill -9 $$", true}, {"exit 0", false}, {"sleep 4", false}};
    for (const auto& c : cases) {
        Presets::Clear();
        coretest::WriteBytes(bin.File("xdg-open"),
                             "#!/bin/sh\nprintf %s \"$1\" > '" + asked + "'\n" + c.ending + "\n");
        std::filesystem::permissions(bin.File("xdg-open"), std::filesystem::perms::owner_all);
        Click(f.Cmd[3]);
        const QUrl opened(QString::fromStdString(coretest::ReadBytes(asked)));
        std::filesystem::remove(asked);
        ASSERT_TRUE(opened.isLocalFile()) << c.ending;
        ASSERT_EQ(Boxes().size(), c.reported ? 1u : 0u) << c.ending;
        if (c.reported) {
            EXPECT_EQ(Boxes()[0].icon, QMessageBox::Warning);
            EXPECT_TRUE(Boxes()[0].text.contains(opened.toLocalFile())) << c.ending;
        }
    }
    qputenv("PATH", path);
}

} // namespace

// The hidden-decoy forms stand in the output type list under their own
// numbers: a plain text's address takes its decoys and the text the style
// block that hides them; closing stores the form's number.
TEST_F(FrmMainTest, HiddenDecoyFormsInTheListConvertAndStoreTheirNumber) {
    Setting(Keys::EncodeTypeMainWindow, u"6");
    {
        FrmMain& f = Open();
        ASSERT_EQ(f.Combo->currentIndex(), 5);
        EXPECT_EQ(f.Combo->count(), 7);
        if (f.Check[5]->isChecked())
            Click(f.Check[5]);
        if (f.Check[0]->isChecked())
            Click(f.Check[0]);
        f.Text1->setPlainText(QStringLiteral("mail ann@example.com now"));
        Click(f.Cmd[0]);
        const std::u16string shown = Shown(f.Text2);
        EXPECT_EQ(shown.rfind(u"<style>.vc-h{display:none}</style>", 0), 0u) << Utf::ToUtf8(shown);
        EXPECT_NE(shown.find(u"<span class=\"vc-h\">"), shown.npos);
        EXPECT_EQ(HtmlDecode::DecodeReferences(shown, false).find(u"ann@example.com"), shown.npos);
        // With the look-alike step: look-alikes behind the decoys, no script.
        Click(f.Check[5]);
        Click(f.Cmd[0]);
        const std::u16string alike = Shown(f.Text2);
        EXPECT_NE(alike.find(u"<span class=\"vc-h\">"), alike.npos) << Utf::ToUtf8(alike);
        EXPECT_EQ(alike.find(u"document.write"), alike.npos);

        // A mail tag with its markup kept (as the mail tag dialog hands it
        // over): decoys in its text, the link target's form in its target,
        // and in the script-file form the link data and the script element.
        if (f.Check[5]->isChecked())
            Click(f.Check[5]);
        if (!f.Check[0]->isChecked())
            Click(f.Check[0]);
        if (!f.Check[1]->isChecked())
            Click(f.Check[1]);
        f.Combo->setCurrentIndex(6);
        f.Text1->setPlainText(
            QStringLiteral("<a href=\"mailto:ann@example.com\" class=\"m\">ann@example.com</a>"));
        Click(f.Cmd[0]);
        const std::u16string tag = Shown(f.Text2);
        for (const std::u16string part :
             {u"<style>.vc-h{display:none}</style>",
              u"<script src=\"ventlecraft.js\" defer></script>", u"<span class=\"vc-h\">",
              u" data-vc=\"", u" class=\"m\">"})
            EXPECT_NE(tag.find(part), tag.npos) << Utf::ToUtf8(part) << " in " << Utf::ToUtf8(tag);
        const std::u16string decoded = HtmlDecode::DecodeReferences(tag, false);
        EXPECT_EQ(decoded.find(u"ann@example.com"), decoded.npos);
        EXPECT_NE(decoded.find(u"%40"), decoded.npos) << Utf::ToUtf8(decoded);
        f.close();
    }
    EXPECT_EQ(ReadSetting(Keys::EncodeTypeMainWindow), u"7");
}
