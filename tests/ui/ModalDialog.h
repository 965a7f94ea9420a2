#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

// Ends a modal dialog as rejected by the base class's ending, which no
// refusal of a close and no closing question of the dialog can stop.
inline void EndModal(QWidget& modal) {
    if (auto* dialog = qobject_cast<QDialog*>(&modal))
        dialog->QDialog::done(QDialog::Rejected);
    else
        modal.hide();
}

// Which of the modal dialogs that come up are answered.
enum class Answers { Next, Every };

// Answers modal dialogs of type Dialog from inside their event loop, for the
// test statements that open them: the next one, or every one as it comes up
// (ModalAnswer<QWidget>(EndModal, Answers::Every) ends whatever a window opens
// with exec()). The answer only works the controls; the test checks the
// outcome after the statement returns (Answered, then the results), never
// inside the answer. A modal dialog still up when the time since the start or
// the last answer is over is ended as rejected, so the statement that opened
// it always returns and no test can hang on a dialog.
template <typename Dialog> class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Dialog&)> answer, Answers which = Answers::Next,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10))
        : answer_(std::move(answer)), which_(which), timeout_(timeout), deadline_(timeout) {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start();
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // A dialog came up and was answered.
    bool Answered() const { return !answered_.empty(); }
    // The classes of the dialogs answered, in their order.
    const std::vector<QString>& AnsweredClasses() const { return answered_; }
    // A modal dialog was still up when the time was over and was ended.
    bool TimedOut() const { return timedOut_; }

    // Lets queued calls and the answers run until more than `before` dialogs
    // were answered, or two seconds have passed.
    bool WaitForMore(std::size_t before) const {
        QElapsedTimer clock;
        clock.start();
        while (answered_.size() == before && clock.elapsed() < 2000)
            QTest::qWait(5);
        return answered_.size() > before;
    }

private:
    bool Answering() const { return which_ == Answers::Every || answered_.empty(); }

    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            last_ = nullptr;
        if (Answering() && modal != last_) {
            if (auto* dialog = dynamic_cast<Dialog*>(modal)) {
                last_ = modal;
                // A dialog shown again is answered again.
                if (auto* ended = qobject_cast<QDialog*>(modal))
                    QObject::connect(
                        ended, &QDialog::finished, &poll_, [this] { last_ = nullptr; },
                        Qt::SingleShotConnection);
                answered_.push_back(QString::fromLatin1(modal->metaObject()->className()));
                deadline_.setRemainingTime(timeout_);
                answer_(*dialog);
                return;
            }
        }
        if (!deadline_.hasExpired())
            return;
        if (!modal) {
            if (which_ == Answers::Next)
                poll_.stop();
            return;
        }
        timedOut_ = true;
        EndModal(*modal);
    }

    std::function<void(Dialog&)> answer_;
    Answers which_;
    std::chrono::milliseconds timeout_;
    QDeadlineTimer deadline_;
    QTimer poll_;
    QPointer<QWidget> last_;
    std::vector<QString> answered_;
    bool timedOut_ = false;
};
