#include "ModalDialog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <chrono>
#include <gtest/gtest.h>

namespace {

// A dialog that refuses to be closed, as a dialog whose Escape and close box
// do nothing.
class StubbornDialog : public QDialog {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void reject() override {}
};

TEST(ModalAnswer, AnswersTheDialogInsideItsEventLoop) {
    QDialog dialog;
    ModalAnswer<QDialog> answer([](QDialog& shown) { shown.accept(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(answer.TimedOut());
}

TEST(ModalAnswer, ADialogLeftOpenIsEndedWhenTheTimeIsOver) {
    StubbornDialog dialog;
    using namespace std::chrono_literals;
    ModalAnswer<StubbornDialog> answer([](StubbornDialog& shown) { shown.close(); }, Answers::Next,
                                       50ms);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(answer.TimedOut());
}

// Every dialog that comes up is answered, the same one shown again too,
// and what was answered is named by its class.
TEST(ModalAnswer, AnswersEveryDialogWhenAskedTo) {
    ModalAnswer<QWidget> modals(EndModal, Answers::Every);
    StubbornDialog stubborn;
    QMessageBox box;
    EXPECT_EQ(stubborn.exec(), QDialog::Rejected);
    EXPECT_EQ(box.exec(), QDialog::Rejected);
    EXPECT_EQ(box.exec(), QDialog::Rejected);
    EXPECT_EQ(modals.AnsweredClasses(),
              (std::vector<QString>{"QDialog", "QMessageBox", "QMessageBox"}));
    EXPECT_FALSE(modals.TimedOut());
}

} // namespace
