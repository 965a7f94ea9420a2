#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Message boxes and the input box of every window; a test answers them in
// advance through Presets.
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

} // namespace MsgBox
