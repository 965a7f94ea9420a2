#include "ui/common/MsgBox.h"

#include "ui/common/Presets.h"

#include <QInputDialog>

namespace MsgBox {

namespace {

Presets::Queue<Button> answers;
Presets::Queue<QString> inputs;
std::vector<Shown> history;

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
    history.push_back({text, title, icon, buttons});
    if (auto preset = answers.Take())
        return *preset;
    if (Presets::Unattended())
        return CancelAnswerOf(buttons);
    QMessageBox box(icon, title, text, buttons, owner);
    return Button(box.exec());
}

QString InputBox(QWidget* owner, const QString& prompt, const QString& title,
                 const QString& initial) {
    history.push_back({prompt, title, QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel});
    if (auto preset = inputs.Take())
        return *preset;
    if (Presets::Unattended())
        return {};
    bool ok = false;
    QString answer = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, initial, &ok);
    return ok ? answer : QString();
}

void PresetAnswer(Button answer) {
    answers.Push(answer);
}
void PresetInput(const QString& answer) {
    inputs.Push(answer);
}

void ClearPresets() {
    answers.Clear();
    inputs.Clear();
}

const std::vector<Shown>& History() {
    return history;
}
void ClearHistory() {
    history.clear();
}

} // namespace MsgBox
