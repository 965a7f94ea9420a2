#include "ui/dialogs/FrmMenu.h"

#include "core/desktop/Desktop.h"
#include "core/settings/Settings.h"
#include "core/text/Utf.h"
#include "core/texts/Language.h"
#include "core/texts/Texts.h"
#include "ui/common/AgentControl.h"
#include "ui/common/Frmver.h"
#include "ui/common/HelpFile.h"
#include "ui/common/MsgBox.h"
#include "ui/common/QtText.h"
#include "ui/common/WindowLook.h"
#include "ui/dialogs/FrmOCRCfg.h"
#include "ui/dialogs/FrmSetting.h"
#include "ui/dialogs/FrmTutrial.h"
#include "ui/filetools/FrmFileEncrypt.h"
#include "ui/filetools/FrmRemoveMailtoLink.h"
#include "ui/mailtag/FrmCreMA.h"
#include "ui/main/FrmMain.h"
#include "ui/riskcheck/FrmRiskCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using WindowLook::ArrayName;
using WindowLook::Px;

namespace {

struct TaskTexts {
    int entry;
    int description; // 0: the task opens on selection and describes nothing
};

constexpr std::array<TaskTexts, FrmMenu::TaskCount> taskTexts = {{
    {311, 331},
    {312, 332},
    {313, 333},
    {600, 611},
    {314, 334},
    {315, 0},
    {316, 0},
    {317, 337},
    {318, 338},
    {320, 340},
    {321, 341}, // the entry says what a choice does now (AgentControl)
}};

QString Edit(int id) {
    return QtText::ToEdit(QtText::FromQ(WindowLook::Text(id)));
}

std::u16string Flag(bool on) {
    return on ? u"1" : u"0";
}

} // namespace

FrmMenu::FrmMenu(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FrmMenu"));
    for (int i = 0; i < 2; ++i) {
        Lbl[i] = new QLabel;
        Lbl[i]->setObjectName(ArrayName("Lbl", i));
        Cmd[i] = new QPushButton;
        Cmd[i]->setObjectName(ArrayName("Cmd", i));
        Cmd[i]->setMinimumWidth(Px(1335));
    }
    QFont heading = Lbl[1]->font();
    heading.setPointSizeF(11.25);
    heading.setBold(true);
    Lbl[1]->setFont(heading);
    Lbl[0]->setWordWrap(true);
    Lbl[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Lbl[0]->setMinimumSize(Px(3735), Px(1455));
    List = new QListWidget;
    List->setObjectName(QStringLiteral("List"));
    List->setMinimumSize(Px(2895), Px(1860));
    Cbo = new QComboBox;
    Cbo->setObjectName(QStringLiteral("Cbo"));
    Cbo->addItems({QString(), QString()});
    Cbo->setVisible(false);
    Chk = new QCheckBox;
    Chk->setObjectName(QStringLiteral("Chk"));
    Cmd[0]->setDefault(true);

    auto* body = new QHBoxLayout;
    body->addWidget(List);
    body->addWidget(Lbl[0], 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lbl[1]);
    layout->addLayout(body);
    layout->addWidget(Cbo);
    WindowLook::EndWithButtons(layout, {Cmd[0], Cmd[1]}, Chk);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    noShowLoaded_ = ReadSettingNumber(Keys::NoShowMenuTaskDialog) != 0;
    Chk->setChecked(noShowLoaded_);
    Cbo->setCurrentIndex(StartsInJapanese() ? 0 : 1);
    // Set explicitly: the first entry selected at the start raises no change.
    SelectLanguage();
    connect(Cbo, &QComboBox::currentIndexChanged, this, &FrmMenu::SelectLanguage);
    connect(List, &QListWidget::currentRowChanged, this, &FrmMenu::ListClick);
    connect(List, &QListWidget::itemDoubleClicked, this, &FrmMenu::ListDoubleClick);
    connect(Cmd[0], &QPushButton::clicked, this, &FrmMenu::OkClick);
    connect(Cmd[1], &QPushButton::clicked, this, &QDialog::reject);
    WindowLook::ApplyFont(this);
}

void FrmMenu::SelectLanguage() {
    SetIsJapanese(Cbo->currentIndex() == 0);
    setWindowTitle(WindowLook::Text(300));
    Lbl[1]->setText(WindowLook::Text(301));
    Lbl[0]->setText(Edit(302));
    Chk->setText(WindowLook::Text(303));
    Cmd[0]->setText(WindowLook::Text(80));
    Cmd[1]->setText(WindowLook::Text(81));
    for (int language = 0; language < 2; ++language)
        Cbo->setItemText(language, WindowLook::Text(1220 + language));
    const QSignalBlocker quiet(List);
    List->clear();
    for (const TaskTexts& texts : taskTexts)
        List->addItem(WindowLook::Text(texts.entry));
    List->item(Agent)->setText(AgentControl::EntryText(Desktop::Current()));
    List->setCurrentRow(-1);
    // Wide enough for the longest entry of the language.
    List->setMinimumWidth(
        std::max(Px(2895), List->sizeHintForColumn(0) + 2 * List->frameWidth() + Px(120)));
}

void FrmMenu::ListClick() {
    const int task = List->currentRow();
    if (task < 0)
        return;
    if (taskTexts[task].description != 0) {
        Lbl[0]->setText(Edit(taskTexts[task].description));
        return;
    }
    Lbl[0]->setText(Edit(302));
    // Opened after the selection has settled, not inside its signal.
    QTimer::singleShot(0, this, [this, task] {
        if (List->currentRow() == task)
            OpenTask(task);
    });
}

void FrmMenu::OkClick() {
    const int task = List->currentRow();
    if (task < 0 || task == Tutorial || task == About) {
        Warn(Edit(304) + QChar(u'\n') + Edit(305));
        return;
    }
    OpenTask(task);
}

void FrmMenu::ListDoubleClick() {
    const int task = List->currentRow();
    if (task >= 0 && task != Tutorial && task != About)
        // Out of the click's own signal, like OK.
        QTimer::singleShot(0, this, [this, task] { OpenTask(task); });
}

void FrmMenu::OpenTask(int task) {
    switch (task) {
    case MailTag:
        ShowInPlaceOfLauncher(new FrmCreMA);
        break;
    case Convert:
        ShowInPlaceOfLauncher(new FrmMain);
        break;
    case EncodePage:
        ShowInPlaceOfLauncher(new FrmFileEncrypt);
        break;
    case RemoveMailto:
        ShowInPlaceOfLauncher(new FrmRemoveMailtoLink);
        break;
    case Help:
        if (!HelpFile::Exists())
            Warn(Edit(306));
        else if (!HelpFile::Open())
            Warn(Edit(107).arg(QtText::ToQ(HelpFile::Path())));
        break;
    case Tutorial: {
        FrmTutrial tutorial(this);
        ShowModal(tutorial);
        break;
    }
    case About: {
        Frmver about(this);
        ShowModal(about);
        break;
    }
    case Settings: {
        // An agent started from the settings reads the language chosen here.
        WriteSetting(Keys::Language, Flag(Cbo->currentIndex() != 0));
        FrmSetting settings(this);
        ShowModal(settings);
        break;
    }
    case OcrSettings: {
        WriteSetting(Keys::Language, Flag(Cbo->currentIndex() != 0));
        FrmOCRCfg settings(this);
        ShowModal(settings);
        break;
    }
    case RiskCheck:
        ShowInPlaceOfLauncher(new FrmRiskCheck);
        break;
    case Agent:
        // A started agent reads the language chosen here.
        WriteSetting(Keys::Language, Flag(Cbo->currentIndex() != 0));
        if (const QString failure = AgentControl::StartOrStop(Desktop::Current());
            !failure.isEmpty())
            Warn(failure);
        List->item(Agent)->setText(AgentControl::EntryText(Desktop::Current()));
        break;
    }
}

void FrmMenu::ShowInPlaceOfLauncher(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    close();
}

void FrmMenu::ShowModal(QDialog& dialog) {
    dialog.exec();
}

void FrmMenu::Warn(const QString& text) {
    MsgBox::Show(this, text, QMessageBox::Warning, QMessageBox::Ok, WindowLook::Text(300));
}

void FrmMenu::done(int result) {
    // Unset, the start-up reads the key as "do not show": a launcher closed
    // without touching its box leaves the start-up as it was.
    if (Chk->isChecked() != noShowLoaded_)
        WriteSetting(Keys::NoShowMenuTaskDialog, Flag(Chk->isChecked()));
    WriteSetting(Keys::Language, Flag(Cbo->currentIndex() != 0));
    QDialog::done(result);
}
