#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RFrame;

// The risk checker's add and edit dialog: a target string and how it is
// repaired, by the wizard's method or by a replacement of the user's own.
// Shown modal; OK and Cancel hide it and the wizard reads the properties
// (an empty AddDataStr means cancelled) before deleting it. Escape and the
// close box cancel as the Cancel button does.
class DlgAddRiskCheck : public QDialog {
    Q_OBJECT

public:
    explicit DlgAddRiskCheck(QWidget* owner = nullptr);

    std::u16string AddDataStr() const;
    void AddDataStr(const std::u16string& text);
    // 0: the wizard's method, 1: the given replacement, -1: neither selected.
    int CorrectMethod() const;
    void CorrectMethod(int method);
    std::u16string CorrectStr() const;
    void CorrectStr(const std::u16string& text);
    int CorrectStr_EntityMode() const;
    void CorrectStr_EntityMode(int mode);
    // Locks the choice of method (editing an entry).
    void DataCorrectMode(bool locked);
    // The targets already stored as replacements (the edited one left out):
    // a replacement target may not repeat one of them.
    void OtherTargets(std::vector<std::u16string> targets) { otherTargets_ = std::move(targets); }

    std::array<QLabel*, 1> Lbl{};
    QLineEdit* txtAddData;
    std::array<RFrame*, 2> RFrame1{};
    std::array<QRadioButton*, 2> Opt{};
    QLineEdit* txtAfter;
    QCheckBox* chk;
    std::array<QPushButton*, 2> Cmd{};

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ApplyEnableRule();
    void UpdateOk();
    void OkClick();
    void CancelClick();
    // Why the values cannot be taken, or an empty text.
    QString Refusal() const;

    bool dataCorrectMode_ = false;
    std::vector<std::u16string> otherTargets_;
};
