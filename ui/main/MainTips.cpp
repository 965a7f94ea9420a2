#include "ui/main/MainTips.h"

#include "core/settings/Settings.h"
#include "ui/common/WindowLook.h"
#include "ui/main/FrmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// Text ids of the reasons.
constexpr int FixedByOCR = 240, NeedsNoTagConversion = 241, NeedsScriptOutput = 242,
              NeedsSource = 243, NeedsResult = 244, NoLookAlikeData = 245, NoClipboardText = 246,
              NotYetThere = 247, NoHelpFile = 248;

const char* const TipProperty = "ventleTipId";

} // namespace

MainTips::MainTips(FrmMain& window) : QObject(&window), window_(window) {
    for (int i = 0; i < 6; ++i)
        Watch(window.Check[i], 260 + i);
    Watch(window.CboCode, 266);
    Watch(window.Combo, 267);
    Watch(window.CmdNoScript, 268);
    for (QPushButton* button : window.Cmd)
        Watch(button, 0);
    for (QMenu* menu : {window.MFile, window.MEdit, window.MHtml, window.MConfig, window.Mhelp}) {
        menu->setToolTipsVisible(true);
        for (QAction* item : menu->actions())
            if (!item->isSeparator())
                Watch(item);
    }
    // The OCR box changes why the tag boxes are greyed, and carries the look-alike note.
    connect(window.Check[5], &QCheckBox::toggled, this, [this](bool ticked) {
        for (QCheckBox* box : {window_.Check[0], window_.Check[1], window_.Check[5]})
            Refresh(box);
        const QString note = WindowLook::Text(NoLookAlikeData);
        if (ticked && LookAlikesUnset())
            window_.lbl[3]->setText(note);
        else if (window_.lbl[3]->text() == note)
            window_.lbl[3]->clear();
    });
}

bool MainTips::LookAlikesUnset() {
    return ReadSettingNumber(Keys::OCRConvertDataType) == 0;
}

QString MainTips::WhyGreyed(const QObject* item) const {
    const FrmMain& w = window_;
    if (item == w.Check[0] || item == w.Check[1])
        return WindowLook::Text(
            w.Check[5]->isChecked() || item == w.Check[0] ? FixedByOCR : NeedsNoTagConversion);
    if (item == w.CmdNoScript)
        return WindowLook::Text(NeedsScriptOutput);
    if (item == w.Cmd[0] || item == w.CEdit[0])
        return WindowLook::Text(NeedsSource);
    if (item == w.Cmd[2] || item == w.Cmd[3] || item == w.CFile[3] || item == w.CEdit[4])
        return WindowLook::Text(NeedsResult);
    if (item == w.CEdit[1])
        return WindowLook::Text(NoClipboardText);
    if (item == w.CHelp[0])
        return WindowLook::Text(NoHelpFile);
    if (qobject_cast<const QAction*>(item))
        return WindowLook::Text(NotYetThere);
    return {};
}

QString MainTips::TipOf(const QObject* item, bool enabled) const {
    QStringList lines;
    if (const int id = item->property(TipProperty).toInt())
        lines << WindowLook::Text(id);
    if (item == window_.Check[5] && window_.Check[5]->isChecked() && LookAlikesUnset())
        lines << WindowLook::Text(NoLookAlikeData);
    if (!enabled)
        lines << WhyGreyed(item);
    lines.removeAll(QString());
    return lines.join(QChar(u'\n'));
}

QString MainTips::StatusNote(const QWidget* control) const {
    if (!control->isEnabled())
        return WhyGreyed(control);
    if (control == window_.Check[5] && window_.Check[5]->isChecked() && LookAlikesUnset())
        return WindowLook::Text(NoLookAlikeData);
    return {};
}

void MainTips::Watch(QWidget* control, int tipId) {
    control->setProperty(TipProperty, tipId);
    control->installEventFilter(this);
    Refresh(control);
}

void MainTips::Watch(QAction* item) {
    connect(item, &QAction::changed, this, [this, item] { Refresh(item); });
    Refresh(item);
}

void MainTips::Refresh(QWidget* control) {
    control->setToolTip(TipOf(control, control->isEnabled()));
}

void MainTips::Refresh(QAction* item) {
    const QString tip = TipOf(item, item->isEnabled());
    // Setting the tip raises changed again.
    if (item->toolTip() != tip && !(tip.isEmpty() && item->toolTip() == item->iconText()))
        item->setToolTip(tip);
}

bool MainTips::eventFilter(QObject* watched, QEvent* event) {
    auto* control = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::EnabledChange:
        Refresh(control);
        break;
    case QEvent::ToolTip:
    case QEvent::Enter:
        if (const QString note = StatusNote(control); !note.isEmpty())
            window_.lbl[3]->setText(note);
        break;
    case QEvent::Leave:
        if (const QString note = StatusNote(control);
            !note.isEmpty() && window_.lbl[3]->text() == note)
            window_.lbl[3]->clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
