#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <functional>

// Answers the next modal dialog of type Dialog from inside its event loop,
// for the test statement that opens it. The answer only works the controls;
// the test checks the outcome after that statement returns (Answered, then
// the results), never inside the answer. A modal dialog still up when the time
// is over is ended as rejected, so the statement that opened it always returns
// and no test can hang on a dialog.
template <typename Dialog> class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Dialog&)> answer,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10))
        : answer_(std::move(answer)), deadline_(timeout) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start();
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // The dialog came up and was answered.
    bool Answered() const { return answered_; }
    // A modal dialog was still up when the time was over and was ended.
    bool TimedOut() const { return timedOut_; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!answered_) {
            if (auto* dialog = dynamic_cast<Dialog*>(modal)) {
                answered_ = true;
                answer_(*dialog);
                return;
            }
        }
        if (!deadline_.hasExpired())
            return;
        if (!modal) {
            poll_.stop();
            return;
        }
        timedOut_ = true;
        // The base class's ending, which no refusal of a close can stop.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->QDialog::done(QDialog::Rejected);
        else
            modal->hide();
    }

    std::function<void(Dialog&)> answer_;
    QDeadlineTimer deadline_;
    QTimer poll_;
    bool answered_ = false;
    bool timedOut_ = false;
};
