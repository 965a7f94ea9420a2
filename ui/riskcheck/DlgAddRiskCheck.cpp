#include "ui/riskcheck/DlgAddRiskCheck.h"

#include "core/batch/RiskCheck.h"
#include "core/settings/IniEntryCheck.h"
#include "ui/common/MsgBox.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/WindowLook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using WindowLook::ArrayName;
using WindowLook::Px;

namespace {

constexpr int ClientWidth = Px(6255);
constexpr int ClientHeight = Px(3375);

bool IsBlankOnly(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

DlgAddRiskCheck::DlgAddRiskCheck(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      txtAddData(new QLineEdit), txtAfter(new QLineEdit),
      chk(new QCheckBox(WindowLook::Text(1170))) {
    setObjectName(QStringLiteral("DlgAddRiskCheck"));
    setWindowTitle(WindowLook::Text(1171));
    Lbl[0] = new QLabel(WindowLook::Text(1172));
    Lbl[0]->setBuddy(txtAddData);
    RFrame1[0] = new RFrame(QStringLiteral("RFrame1(0)"));
    RFrame1[0]->Caption(WindowLook::Text(1173));
    RFrame1[1] = new RFrame(QStringLiteral("RFrame1(1)"));
    RFrame1[1]->Caption(WindowLook::Text(1174));
    Opt[0] = new QRadioButton(WindowLook::Text(1175));
    Opt[1] = new QRadioButton(WindowLook::Text(1176));
    Cmd[0] = new QPushButton(WindowLook::Text(80));
    Cmd[1] = new QPushButton(WindowLook::Text(81));
    Lbl[0]->setObjectName(QStringLiteral("Lbl(0)"));
    txtAddData->setObjectName(QStringLiteral("txtAddData"));
    txtAfter->setObjectName(QStringLiteral("txtAfter"));
    chk->setObjectName(QStringLiteral("chk"));
    for (int i = 0; i < 2; ++i) {
        Opt[i]->setObjectName(ArrayName("Opt", i));
        Cmd[i]->setObjectName(ArrayName("Cmd", i));
    }

    auto* methods = new QVBoxLayout(RFrame1[0]);
    methods->addWidget(Opt[0]);
    methods->addWidget(Opt[1]);
    methods->addStretch();
    auto* after = new QVBoxLayout(RFrame1[1]);
    after->addWidget(txtAfter);
    after->addWidget(chk);
    after->addStretch();
    auto* groups = new QHBoxLayout;
    groups->addWidget(RFrame1[0]);
    groups->addWidget(RFrame1[1], 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lbl[0]);
    layout->addWidget(txtAddData);
    layout->addLayout(groups);
    WindowLook::EndWithButtons(layout, {Cmd[0], Cmd[1]});

    Cmd[0]->setDefault(true);
    Opt[0]->setChecked(true);
    connect(txtAddData, &QLineEdit::textChanged, this, &DlgAddRiskCheck::UpdateOk);
    connect(Opt[0], &QRadioButton::toggled, this, &DlgAddRiskCheck::ApplyEnableRule);
    connect(Opt[1], &QRadioButton::toggled, this, &DlgAddRiskCheck::ApplyEnableRule);
    connect(Cmd[0], &QPushButton::clicked, this, &DlgAddRiskCheck::OkClick);
    connect(Cmd[1], &QPushButton::clicked, this, &DlgAddRiskCheck::CancelClick);

    WindowLook::ApplyFont(this);
    setFixedSize(sizeHint().expandedTo(QSize(ClientWidth, ClientHeight)));
    ApplyEnableRule();
    UpdateOk();
}

std::u16string DlgAddRiskCheck::AddDataStr() const {
    return QtText::FromQ(txtAddData->text());
}

void DlgAddRiskCheck::AddDataStr(const std::u16string& text) {
    txtAddData->setText(QtText::ToQ(text));
    ApplyEnableRule();
}

int DlgAddRiskCheck::CorrectMethod() const {
    if (Opt[0]->isChecked())
        return 0;
    return Opt[1]->isChecked() ? 1 : -1;
}

void DlgAddRiskCheck::CorrectMethod(int method) {
    if (method == 0 || method == 1)
        Opt[method]->setChecked(true);
    ApplyEnableRule();
}

std::u16string DlgAddRiskCheck::CorrectStr() const {
    return QtText::FromQ(txtAfter->text());
}

void DlgAddRiskCheck::CorrectStr(const std::u16string& text) {
    txtAfter->setText(QtText::ToQ(text));
    ApplyEnableRule();
}

int DlgAddRiskCheck::CorrectStr_EntityMode() const {
    return chk->isChecked() ? 1 : 0;
}

void DlgAddRiskCheck::CorrectStr_EntityMode(int mode) {
    chk->setChecked(mode != 0);
    ApplyEnableRule();
}

void DlgAddRiskCheck::DataCorrectMode(bool locked) {
    dataCorrectMode_ = locked;
    Opt[0]->setEnabled(!locked);
    Opt[1]->setEnabled(!locked);
    ApplyEnableRule();
}

// The replacement's fields follow the method; while the method is locked
// they keep the state of the last choice made before.
void DlgAddRiskCheck::ApplyEnableRule() {
    if (dataCorrectMode_)
        return;
    const bool replace = Opt[1]->isChecked();
    txtAfter->setEnabled(replace);
    chk->setEnabled(replace);
}

// A target of blanks only would match every blank of the page.
void DlgAddRiskCheck::UpdateOk() {
    Cmd[0]->setEnabled(!IsBlankOnly(txtAddData->text()));
}

QString DlgAddRiskCheck::Refusal() const {
    if (CorrectMethod() != 1)
        return {};
    IniEntryFault fault = CheckIniEntryName(AddDataStr(), RiskCheck::IndexSection, otherTargets_);
    if (fault == IniEntryFault::None)
        fault = CheckIniValue(CorrectStr());
    if (fault == IniEntryFault::None)
        return {};
    return WindowLook::JapaneseText(IniEntryFaultTextId(fault));
}

void DlgAddRiskCheck::OkClick() {
    if (IsBlankOnly(txtAddData->text()))
        return;
    if (const QString reason = Refusal(); !reason.isEmpty()) {
        MsgBox::Show(this, reason, QMessageBox::Warning, QMessageBox::Ok, WindowLook::Text(1100));
        txtAddData->setFocus();
        return;
    }
    hide();
    setResult(QDialog::Accepted);
    done(QDialog::Accepted);
}

void DlgAddRiskCheck::CancelClick() {
    txtAddData->clear();
    done(QDialog::Rejected);
}

void DlgAddRiskCheck::reject() {
    // Escape, and any other way out but OK, cancels.
    CancelClick();
}

void DlgAddRiskCheck::closeEvent(QCloseEvent* event) {
    if (isVisible()) {
        event->ignore();
        CancelClick();
        return;
    }
    QDialog::closeEvent(event);
}
