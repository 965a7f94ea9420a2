#include "ui/common/MsgBox.h"

#include "ui/common/Presets.h"

#include <QInputDialog>

namespace MsgBox {

namespace {

// What a box answers when it is closed without a choice.
Button CancelAnswerOf(QMessageBox::StandardButtons buttons) {
    for (Button b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

} // namespace

QString AppTitle() {
    return QStringLiteral("Ventlecraft");
}

Button Show(QWidget* owner, const QString& text, QMessageBox::Icon icon,
            QMessageBox::StandardButtons buttons, const QString& title) {
    Presets::Note({Presets::Asked::Kind::Message, text, title, icon, buttons, {}});
    if (auto preset = Presets::NextMessageAnswer())
        return *preset;
    if (Presets::Unattended())
        return CancelAnswerOf(buttons);
    QMessageBox box(icon, title, text, buttons, owner);
    return Button(box.exec());
}

QString InputBox(QWidget* owner, const QString& prompt, const QString& title,
                 const QString& initial) {
    Presets::Note({Presets::Asked::Kind::Input,
                   prompt,
                   title,
                   QMessageBox::NoIcon,
                   QMessageBox::Ok | QMessageBox::Cancel,
                   {}});
    if (auto preset = Presets::NextInput())
        return *preset;
    if (Presets::Unattended())
        return {};
    bool ok = false;
    QString answer = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, initial, &ok);
    return ok ? answer : QString();
}

} // namespace MsgBox
