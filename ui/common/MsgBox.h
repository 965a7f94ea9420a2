#pragma once

#include <QMessageBox>
#include <QString>
#include <vector>

class QWidget;

// Message boxes and the input box of every window, with answers a test can
// queue in advance (Presets) and a record of what was shown.
namespace MsgBox {

using Button = QMessageBox::StandardButton;

// The application's title, used where a box names no title of its own.
QString AppTitle();

Button Show(QWidget* owner, const QString& text, QMessageBox::Icon icon,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            const QString& title = AppTitle());

// The typed answer, or an empty text when the user cancelled.
QString InputBox(QWidget* owner, const QString& prompt, const QString& title = AppTitle(),
                 const QString& initial = {});

struct Shown {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon; // NoIcon for input boxes
    QMessageBox::StandardButtons buttons;
};

void PresetAnswer(Button answer);
void PresetInput(const QString& answer);
void ClearPresets();
const std::vector<Shown>& History();
void ClearHistory();

} // namespace MsgBox
