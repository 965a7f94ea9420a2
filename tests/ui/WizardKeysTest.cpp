#include "UiTest.h"
#include "tests/support/CoreTestFiles.h"
#include "tests/support/FakeDesktop.h"
#include "ui/common/FileDropEdit.h"
#include "ui/common/Presets.h"
#include "ui/common/QtText.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/mailtag/FrmCreMA.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// The keyboard in the wizards as a user meets it: typing goes into the
// page's box, Enter is Next (Finish on the last page).
namespace {

class WizardKeysTest : public testing::Test {
protected:
    void SetUp() override { Presets::Clear(); }
    void TearDown() override { Presets::Clear(); }

    static void Open(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    static void Enter() { QTest::keyClick(Focused(), Qt::Key_Return); }
    static void Type(const QString& text) { QTest::keyClicks(Focused(), text); }

    coretest::TemporarySettings settings;
    FakeDesktop desktop;
};

TEST_F(WizardKeysTest, TheMailTagWizardTakesTypingAndEnterOnEveryPage) {
    FrmCreMA w;
    Open(w);
    EXPECT_EQ(Focused(), w.Cmd[1]);
    Enter();
    ASSERT_EQ(w.CurrentPage(), 1);
    Enter();
    ASSERT_EQ(w.CurrentPage(), 2);
    EXPECT_EQ(Focused(), w.Txt02);
    Type(QStringLiteral("info@example.jp"));
    EXPECT_EQ(w.Txt02->text(), QStringLiteral("info@example.jp"));
    Enter();
    ASSERT_EQ(w.CurrentPage(), 3);
    EXPECT_EQ(Focused(), w.Combo);
    while (w.CurrentPage() < 8 && w.CurrentPage() != 5) {
        const int page = w.CurrentPage();
        Enter();
        ASSERT_GT(w.CurrentPage(), page);
    }
    ASSERT_EQ(w.CurrentPage(), 8);
    // Enter finishes and leaves the finished tag as it is.
    const QString tag = w.Txt07->toPlainText();
    EXPECT_EQ(Focused(), w.Cmd[1]);
    Presets::AnswerMessage(QMessageBox::Yes);
    Enter();
    EXPECT_EQ(w.Txt07->toPlainText(), tag);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WizardKeysTest, TheRiskCheckerTakesTypingAndEnterFinishesWithoutTheBrowser) {
    coretest::TempFolder folder;
    const std::string page = folder.File("page.html");
    coretest::WriteBytes(page, "<p>a@example.com</p>");
    FrmRiskCheck w;
    Open(w);
    EXPECT_EQ(Focused(), w.Cmd[1]);
    Enter();
    ASSERT_EQ(w.CurrentPage(), 1);
    EXPECT_EQ(Focused(), w.TxtFileName);
    Type(QString::fromStdString(page));
    EXPECT_EQ(w.TxtFileName->text(), QString::fromStdString(page));
    Enter();
    ASSERT_EQ(w.CurrentPage(), 3);
    Enter();
    ASSERT_EQ(w.CurrentPage(), 4);
    EXPECT_EQ(Focused(), w.TxtSavePath);
    w.ChkFrame04->setChecked(true);
    for (int expected : {5, 6, 8}) {
        Enter();
        ASSERT_EQ(w.CurrentPage(), expected);
    }
    EXPECT_EQ(Focused(), w.Cmd[1]);
    Enter();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(desktop.opened.empty());
}

} // namespace
