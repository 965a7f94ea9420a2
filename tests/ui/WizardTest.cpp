#include "ui/common/Wizard.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Three pages; Next and Back step by one, the closing question answers
// what the test set.
class TestWizard : public Wizard {
public:
    TestWizard() : Wizard(nullptr, QStringLiteral("Test"), 300, 200) {
        for (int i = 0; i < 3; ++i)
            AddPage(QStringLiteral("Page %1").arg(i), QStringLiteral("Prompt"));
        ShowPage(0);
    }

    using Wizard::RunWaiting;
    using Wizard::RunWork;

    int questions = 0;
    bool allowClose = false;

protected:
    void NextClick() override { ShowPage(CurrentPage() + 1); }
    void BackClick() override { ShowPage(CurrentPage() - 1); }
    bool QueryClose() override {
        ++questions;
        return allowClose;
    }
};

class WizardTest : public testing::Test {
protected:
    void SetUp() override {
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    }

    void PressEscape() { QTest::keyClick(&wizard, Qt::Key_Escape); }

    TestWizard wizard;
};

TEST_F(WizardTest, OnePageVisibleAtATime) {
    EXPECT_TRUE(wizard.Cmd[1]->isDefault());
    EXPECT_FALSE(wizard.Cmd[0]->isEnabled());
    wizard.Cmd[1]->click();
    EXPECT_EQ(wizard.CurrentPage(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wizard.PicFrame[i]->isVisible(), i == 1) << i;
    // All pages share one place.
    EXPECT_EQ(wizard.PicFrame[0]->geometry(), wizard.PicFrame[1]->geometry());
}

TEST_F(WizardTest, CancelEscapeAndCloseBoxAskTheOneClosingHook) {
    wizard.Cmd[2]->click();
    PressEscape();
    wizard.close();
    EXPECT_EQ(wizard.questions, 3);
    EXPECT_TRUE(wizard.isVisible());

    wizard.allowClose = true;
    wizard.close();
    EXPECT_EQ(wizard.questions, 4);
    EXPECT_FALSE(wizard.isVisible());
    wizard.show();
    PressEscape();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST_F(WizardTest, EscapeDoesNothingWhileCancelIsDisabled) {
    wizard.allowClose = true;
    wizard.Cmd[2]->setEnabled(false);
    PressEscape();
    EXPECT_EQ(wizard.questions, 0);
    EXPECT_TRUE(wizard.isVisible());
}

TEST_F(WizardTest, WorkHoldsTheButtonsAndIgnoresCloses) {
    wizard.allowClose = true;
    wizard.Cmd[0]->setEnabled(true);
    bool ran = false;
    wizard.RunWork(2, [&] {
        ran = true;
        EXPECT_TRUE(wizard.Busy());
        EXPECT_EQ(wizard.CurrentPage(), 2);
        for (QPushButton* button : wizard.Cmd)
            EXPECT_FALSE(button->isEnabled());
        wizard.close();
        EXPECT_FALSE(wizard.RequestClose());
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(wizard.questions, 0);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_FALSE(wizard.Busy());
    for (QPushButton* button : wizard.Cmd)
        EXPECT_TRUE(button->isEnabled());
}

TEST_F(WizardTest, ButtonsComeBackWhenTheWorkFails) {
    wizard.Cmd[2]->setEnabled(false);
    EXPECT_THROW(wizard.RunWork(1, [] { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    EXPECT_FALSE(wizard.Busy());
    EXPECT_FALSE(wizard.Cmd[0]->isEnabled());
    EXPECT_TRUE(wizard.Cmd[1]->isEnabled());
    EXPECT_FALSE(wizard.Cmd[2]->isEnabled());
}

TEST_F(WizardTest, CloseDuringAWaitHappensAfterIt) {
    wizard.allowClose = true;
    wizard.RunWaiting([&] {
        wizard.close();
        wizard.Cmd[2]->click();
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(wizard.questions, 0);
    });
    EXPECT_EQ(wizard.questions, 1);
    EXPECT_FALSE(wizard.isVisible());
}

} // namespace
