#include "ModalDialog.h"

#include <QCloseEvent>
#include <QDialog>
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
    ModalAnswer<StubbornDialog> answer([](StubbornDialog& shown) { shown.close(); }, 50ms);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(answer.TimedOut());
}

} // namespace
