#include "ui/common/Frmver.h"

#include "core/text/Utf.h"
#include "core/texts/Version.h"
#include "ui/common/LinkLabel.h"
#include "ui/common/MGetOSVersion.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowLook.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using WindowLook::ArrayName;

namespace {

const char16_t* const HomePage = u"https://ventlecraft.example.org/";
const char16_t* const MailAddress = u"support@ventlecraft.example.org";

std::u16string Number(int value) {
    return Utf::FromUtf8(std::to_string(value));
}

LinkLabel* NewLink(const QString& name, const std::u16string& text, const std::u16string& target) {
    auto* link = new LinkLabel;
    link->setObjectName(name);
    link->Text(QtText::ToQ(text));
    link->Links(target);
    link->MousePointer(99);
    link->BackStyle(0);
    return link;
}

} // namespace

std::u16string Frmver::ProductLine(int major, int minor, int revision) {
    const std::u16string twoDigits = minor < 10 ? u"0" + Number(minor) : Number(minor);
    return Utf::FromUtf8(Version::ProductName) + u"\r\nVersion " + Number(major) + u"." +
           twoDigits + u" (Build: " + Number(revision) + u")";
}

Frmver::Frmver(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Image(new QLabel), LblOS(new QLabel),
      LinkLabel1(NewLink(QStringLiteral("LinkLabel1"), HomePage, HomePage)),
      LinkLabel2(NewLink(QStringLiteral("LinkLabel2"), MailAddress,
                         std::u16string(u"mailto:") + MailAddress)),
      Cmd(new QPushButton(WindowLook::Text(80))) {
    setObjectName(QStringLiteral("Frmver"));
    setWindowTitle(WindowLook::Text(100));
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(QIcon(QStringLiteral(":/icons/ventle.png")).pixmap(32, 32));
    Image->setAlignment(Qt::AlignTop);
    Lbl[0] =
        new QLabel(QtText::ToEdit(ProductLine(Version::Major, Version::Minor, Version::Revision)));
    Lbl[1] = new QLabel(QStringLiteral("Copyright (C) the Ventlecraft developers"));
    for (int i = 0; i < 2; ++i)
        Lbl[i]->setObjectName(ArrayName("Lbl", i));
    LblOS->setObjectName(QStringLiteral("LblOS"));
    LblOS->setText(QtText::ToQ(MGetOSVersion::GetOSDescription()));
    Cmd->setObjectName(QStringLiteral("Cmd"));
    Cmd->setDefault(true);
    connect(Cmd, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setHorizontalSpacing(16);
    layout->addWidget(Image, 0, 0, 5, 1);
    int row = 0;
    for (QWidget* w : {static_cast<QWidget*>(Lbl[0]), static_cast<QWidget*>(Lbl[1]),
                       static_cast<QWidget*>(LblOS), static_cast<QWidget*>(LinkLabel1),
                       static_cast<QWidget*>(LinkLabel2)})
        layout->addWidget(w, row++, 1);
    layout->setRowMinimumHeight(row++, 8);
    layout->addWidget(Cmd, row, 1, Qt::AlignRight);
    WindowLook::ApplyFont(this);
}

void Frmver::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, not on the owner.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
