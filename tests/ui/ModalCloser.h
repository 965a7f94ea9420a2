#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <vector>

// Ends every modal dialog soon after it opens, noting its class, so that
// windows shown with exec() do not wait for a person. The dialog is ended
// directly: its own closing questions are not what such a test looks at.
class ModalCloser {
public:
    ModalCloser() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            closed.push_back(QString::fromLatin1(modal->metaObject()->className()));
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->hide();
        });
        timer_.start();
    }

    // Lets queued calls and the timer run until a dialog more than before
    // was ended, or two seconds have passed.
    bool WaitForOne(std::size_t before) {
        QElapsedTimer clock;
        clock.start();
        while (closed.size() == before && clock.elapsed() < 2000)
            QTest::qWait(5);
        return closed.size() > before;
    }

    std::vector<QString> closed;

private:
    QTimer timer_;
};
