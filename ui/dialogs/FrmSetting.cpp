#include "ui/dialogs/FrmSetting.h"

#include "core/desktop/Desktop.h"
#include "core/settings/Settings.h"
#include "core/text/Utf.h"
#include "ui/common/LanguageChoice.h"
#include "ui/common/MsgBox.h"
#include "ui/common/OutputFormList.h"
#include "ui/common/QtText.h"
#include "ui/common/RFrame.h"
#include "ui/common/WindowLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <string>

using WindowLook::ArrayName;
using WindowLook::Px;

namespace {

// The stored index when the list has it, else the entry of the key's default.
int IndexOf(const SettingKey& key, const QComboBox* list) {
    const long stored = ReadSettingNumber(key);
    if (stored >= 0 && stored < list->count())
        return static_cast<int>(stored);
    return std::stoi(Utf::ToUtf8(key.def));
}

std::u16string Number(int value) {
    return Utf::FromUtf8(std::to_string(value));
}

} // namespace

FrmSetting::FrmSetting(QWidget* owner, Desktop* desktop)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      RFrame1(new RFrame(QStringLiteral("RFrame1"))), CboCode(new QComboBox), Combo(new QComboBox),
      CboLanguage(new QComboBox), desktop_(desktop ? *desktop : Desktop::Current()) {
    setObjectName(QStringLiteral("FrmSetting"));
    setWindowTitle(WindowLook::Text(350));
    const int checkTexts[] = {351, 353};
    for (int i = 0; i < 2; ++i) {
        Chk[i] = new QCheckBox(WindowLook::Text(checkTexts[i]));
        Chk[i]->setObjectName(ArrayName("Chk", i));
    }
    const int labelTexts[] = {155, 153, 357};
    for (int i = 0; i < 3; ++i) {
        Lbl[i] = new QLabel(WindowLook::Text(labelTexts[i]));
        Lbl[i]->setObjectName(ArrayName("Lbl", i));
    }
    LblWayland = new QLabel(WindowLook::Lines(356));
    LblWayland->setObjectName(QStringLiteral("LblWayland"));
    LblWayland->setWordWrap(true);
    // The agent watches through XWayland, which not every compositor feeds
    // with the copies of Wayland programs.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    LblWayland->setVisible(wayland && *wayland);
    Lbl[0]->setBuddy(CboCode);
    Lbl[1]->setBuddy(Combo);
    Lbl[2]->setBuddy(CboLanguage);
    CboCode->setObjectName(QStringLiteral("CboCode"));
    Combo->setObjectName(QStringLiteral("Combo"));
    CboLanguage->setObjectName(QStringLiteral("CboLanguage"));
    LanguageChoice::Fill(CboLanguage);
    for (int id = 171; id <= 174; ++id)
        CboCode->addItem(WindowLook::Text(id));
    OutputFormList::Fill(Combo);
    for (QComboBox* list : {CboCode, Combo})
        list->setMinimumWidth(Px(3255));
    RFrame1->Caption(WindowLook::Text(354));
    const int buttonTexts[] = {80, 81, 352};
    for (int i = 0; i < 3; ++i) {
        Cmd[i] = new QPushButton(WindowLook::Text(buttonTexts[i]));
        Cmd[i]->setObjectName(ArrayName("Cmd", i));
        Cmd[i]->setMinimumSize(Px(i == 2 ? 3255 : 1335), Px(i == 2 ? 375 : 310));
        Cmd[i]->setAutoDefault(false);
    }
    Cmd[0]->setDefault(true);
    connect(Cmd[0], &QPushButton::clicked, this, &FrmSetting::Save);
    connect(Cmd[1], &QPushButton::clicked, this, &QDialog::reject);
    // A failed start shows nothing; an agent already running ends the new one.
    connect(Cmd[2], &QPushButton::clicked, this, [this] { desktop_.StartAgent(); });

    auto* frame = new QVBoxLayout(RFrame1);
    for (int i = 0; i < 2; ++i) {
        frame->addWidget(Lbl[i]);
        frame->addWidget(i == 0 ? CboCode : Combo);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Chk[0]);
    layout->addWidget(Chk[1]);
    layout->addWidget(LblWayland);
    layout->addWidget(RFrame1, 0, Qt::AlignLeft);
    auto* language = new QHBoxLayout;
    language->addWidget(Lbl[2]);
    language->addWidget(CboLanguage);
    language->addStretch();
    layout->addLayout(language);
    layout->addWidget(Cmd[2], 0, Qt::AlignRight);
    WindowLook::EndWithButtons(layout, {Cmd[0], Cmd[1]});
    setMinimumWidth(Px(5175));
    WindowLook::ApplyFont(this);
    Load();
}

void FrmSetting::Load() {
    Chk[0]->setChecked(desktop_.AutostartEnabled());
    Chk[1]->setChecked(ReadSettingBool(Keys::AgentOCRMode));
    Combo->setCurrentIndex(OutputFormList::StoredPosition());
    CboCode->setCurrentIndex(IndexOf(Keys::UseHexCodeMainWindow, CboCode));
}

void FrmSetting::Save() {
    WriteSetting(Keys::AgentOCRMode, Chk[1]->isChecked() ? u"True" : u"False");
    WriteSetting(Keys::EncodeTypeMainWindow, Number(OutputFormList::FormAt(Combo->currentIndex())));
    WriteSetting(Keys::UseHexCodeMainWindow, Number(CboCode->currentIndex()));
    const std::u16string failure = desktop_.SetAutostart(Chk[0]->isChecked());
    if (!failure.empty()) {
        Chk[0]->setChecked(desktop_.AutostartEnabled());
        MsgBox::Show(this, WindowLook::Text(355).arg(QtText::ToQ(failure)), QMessageBox::Warning);
        return;
    }
    LanguageChoice::Choose(this, CboLanguage->currentIndex() == 0);
    accept();
}
