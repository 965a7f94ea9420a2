#pragma once

#include <QDialog>
#include <array>

class SafeTextEdit;
class QPushButton;

// What the program is for, in a few fixed Japanese paragraphs: readable,
// selectable and scrollable, not editable. Modal.
class FrmTutrial : public QDialog {
    Q_OBJECT

public:
    explicit FrmTutrial(QWidget* owner = nullptr);

    SafeTextEdit* Txt;
    std::array<QPushButton*, 1> Cmd{};
};
