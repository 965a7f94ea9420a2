#pragma once

#include <QDialog>
#include <array>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The detailed mail tag dialog: builds a plain mail link from an address, the
// text the link shows and an optional style class. Shown modal; Continue and
// Cancel hide it, and the caller reads MailTag (empty means cancelled) before
// deleting it.
class FrmMailAddr : public QDialog {
    Q_OBJECT

public:
    explicit FrmMailAddr(QWidget* owner = nullptr);

    const std::u16string& MailTag() const { return mailTag_; }

    std::array<QLabel*, 3> Lbl{};
    QLineEdit* txtSendAddr;
    QLineEdit* txtShowText;
    std::array<QCheckBox*, 1> Chk{};
    QLineEdit* txtStyle;
    std::array<QPushButton*, 2> Cmd{};

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateContinue();
    void Chk0Click();
    void ContinueClick();
    void CancelClick();

    std::u16string mailTag_;
};
