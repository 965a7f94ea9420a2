#include "agent/FrmAgentSub.h"

#include "agent/FrmAgent.h"
#include "core/desktop/Desktop.h"
#include "ui/common/WindowLook.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <cstdio>

using WindowLook::ArrayName;

namespace {
constexpr int RetryMilliseconds = 5000;
constexpr int Retries = 12; // a minute
} // namespace

FrmAgentSub::FrmAgentSub(FrmAgent& agent, Desktop& desktop)
    : MPopup(new QMenu(this)), agent_(agent), desktop_(desktop), triesLeft_(Retries) {
    setObjectName(QStringLiteral("FrmAgentSub"));
    MPopup->setObjectName(QStringLiteral("MPopup"));
    const int texts[] = {404, 405, 408, 0, 406, 0, 407};
    for (int i = 0; i < 7; ++i) {
        MPopupSub[i] =
            texts[i] ? MPopup->addAction(WindowLook::Text(texts[i])) : MPopup->addSeparator();
        MPopupSub[i]->setObjectName(ArrayName("MPopupSub", i));
    }
    for (int i : {0, 1, 2})
        MPopupSub[i]->setCheckable(true);
    MPopupSub[0]->setChecked(agent_.Enabled());
    MPopupSub[1]->setChecked(agent_.AutoConvert());
    MPopupSub[2]->setChecked(agent_.EnableOCRMode());
    // A click has already set the new check mark: it is handed over as it is.
    connect(MPopupSub[0], &QAction::triggered, this, [this](bool on) { agent_.Enabled(on); });
    connect(MPopupSub[1], &QAction::triggered, this, [this](bool on) { agent_.AutoConvert(on); });
    connect(MPopupSub[2], &QAction::triggered, this, [this](bool on) { agent_.EnableOCRMode(on); });
    connect(MPopupSub[4], &QAction::triggered, this, &FrmAgentSub::Unload);
    WindowLook::ApplyFont(this);

    SysTray.TrayTip(QStringLiteral("Ventlecraft Pro"));
    SysTray.TrayIcon(QIcon(QStringLiteral(":/icons/ventle.png")));
    SysTray.Menu(MPopup);
    TrayRetry.setInterval(RetryMilliseconds);
    connect(&TrayRetry, &QTimer::timeout, this, &FrmAgentSub::ShowIcon);
    ShowIcon();
}

void FrmAgentSub::ShowIcon() {
    if (desktop_.TrayAvailable()) {
        TrayRetry.stop();
        SysTray.InTray(true);
        return;
    }
    if (triesLeft_-- > 0) {
        TrayRetry.start();
        return;
    }
    TrayRetry.stop();
    std::fputs("Ventle: no notification area: the clipboard agent runs without an icon "
               "(end it with \"Ventle /B --quit\").\n",
               stderr);
    agent_.ShowNoTrayNotice();
}

void FrmAgentSub::Unload() {
    SysTray.InTray(false);
    agent_.Unload();
    QCoreApplication::quit();
}
