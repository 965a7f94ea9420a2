#include "ui/mailtag/FrmMailAddr.h"

#include "ui/common/QtText.h"
#include "ui/common/WindowLook.h"
#include "ui/mailtag/MailTag.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// 15 twips are one pixel.
constexpr int ClientWidth = 5775 / 15;
constexpr int ClientHeight = 2775 / 15;

QLabel* AddField(QVBoxLayout* layout, const QString& caption, QLineEdit* box) {
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    return label;
}

} // namespace

FrmMailAddr::FrmMailAddr(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      txtSendAddr(new QLineEdit), txtShowText(new QLineEdit), txtStyle(new QLineEdit) {
    setObjectName(QStringLiteral("FrmMailAddr"));
    setWindowTitle(WindowLook::Text(270));
    txtSendAddr->setObjectName(QStringLiteral("txtSendAddr"));
    txtShowText->setObjectName(QStringLiteral("txtShowText"));
    txtStyle->setObjectName(QStringLiteral("txtStyle"));

    auto* layout = new QVBoxLayout(this);
    Lbl[0] = AddField(layout, WindowLook::Text(271), txtSendAddr);
    Lbl[1] = AddField(layout, WindowLook::Text(272), txtShowText);
    Chk[0] = new QCheckBox(WindowLook::Text(273));
    layout->addWidget(Chk[0]);
    Lbl[2] = AddField(layout, WindowLook::Text(274), txtStyle);
    layout->addStretch();

    Cmd[0] = new QPushButton(WindowLook::Text(275));
    Cmd[1] = new QPushButton(WindowLook::Text(276));
    Cmd[0]->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cmd[0]);
    buttons->addWidget(Cmd[1]);
    layout->addLayout(buttons);
    for (int i = 0; i < 3; ++i)
        Lbl[i]->setObjectName(QStringLiteral("Lbl(%1)").arg(i));
    Chk[0]->setObjectName(QStringLiteral("Chk(0)"));
    for (int i = 0; i < 2; ++i)
        Cmd[i]->setObjectName(QStringLiteral("Cmd(%1)").arg(i));

    connect(txtSendAddr, &QLineEdit::textChanged, this, &FrmMailAddr::UpdateContinue);
    connect(txtShowText, &QLineEdit::textChanged, this, &FrmMailAddr::UpdateContinue);
    connect(Chk[0], &QCheckBox::clicked, this, &FrmMailAddr::Chk0Click);
    connect(Cmd[0], &QPushButton::clicked, this, &FrmMailAddr::ContinueClick);
    connect(Cmd[1], &QPushButton::clicked, this, &FrmMailAddr::CancelClick);

    WindowLook::ApplyFont(this);
    setFixedSize(sizeHint().expandedTo(QSize(ClientWidth, ClientHeight)));
    UpdateContinue();
}

void FrmMailAddr::UpdateContinue() {
    Cmd[0]->setEnabled(MailTag::CanContinue(QtText::FromQ(txtSendAddr->text()), Chk[0]->isChecked(),
                                            QtText::FromQ(txtShowText->text())));
}

void FrmMailAddr::Chk0Click() {
    // The link text stays in its box while disabled; it is ignored.
    txtShowText->setEnabled(!Chk[0]->isChecked());
    UpdateContinue();
}

void FrmMailAddr::ContinueClick() {
    const std::u16string address = QtText::FromQ(txtSendAddr->text());
    const std::u16string shown = Chk[0]->isChecked() ? address : QtText::FromQ(txtShowText->text());
    mailTag_ = MailTag::Build(address, shown, QtText::FromQ(txtStyle->text()));
    accept();
}

void FrmMailAddr::CancelClick() {
    mailTag_.clear();
    reject();
}

void FrmMailAddr::closeEvent(QCloseEvent* event) {
    // The close box (any close while shown) cancels and hides instead; the
    // owner reads MailTag and deletes the dialog, which needs no close.
    if (isVisible()) {
        event->ignore();
        CancelClick();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmMailAddr::keyPressEvent(QKeyEvent* event) {
    // Escape does not cancel this dialog: only the Cancel button and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
