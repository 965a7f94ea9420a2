#include "ui/dialogs/FrmTutrial.h"

#include "core/texts/Texts.h"
#include "ui/common/QtText.h"
#include "ui/common/SafeTextEdit.h"
#include "ui/common/WindowLook.h"

#include <QPushButton>
#include <QVBoxLayout>

using WindowLook::Px;

FrmTutrial::FrmTutrial(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FrmTutrial"));
    setWindowTitle(WindowLook::Text(1201));
    Txt = new SafeTextEdit;
    Txt->setObjectName(QStringLiteral("Txt"));
    Txt->setReadOnly(true);
    Txt->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Txt->setMinimumSize(Px(6015), Px(2895));
    QtText::SetText(Txt, GetText(1200));
    Cmd[0] = new QPushButton(WindowLook::Text(80));
    Cmd[0]->setObjectName(QStringLiteral("Cmd(0)"));
    Cmd[0]->setDefault(true);
    Cmd[0]->setMinimumWidth(Px(1335));
    connect(Cmd[0], &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Txt);
    WindowLook::EndWithButtons(layout, {Cmd[0]});
    layout->setSizeConstraint(QLayout::SetFixedSize);
    WindowLook::ApplyFont(this);
}
